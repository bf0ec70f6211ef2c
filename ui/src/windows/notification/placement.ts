// Where the card window goes: the top-right corner of the monitor it is on, sized to the card.
// The shell reports monitors in physical pixels and takes moves and sizes in logical ones.
import { addBreadcrumb } from "../../lib/reporting";
import type { Monitor, Position, Size, WindowOps } from "../../shell";
import type { PreferencesStore } from "../../stores/preferencesStore";

export const CARD_WIDTH = 420;
export const CARD_MAX_HEIGHT = 320;
export const CARD_MARGIN = 12;

export const POSITION_KEY = "notification-position";
export const SIZE_KEY = "notification-size";

export function cardSize(contentHeight: number): Size {
  const height = contentHeight > 0 ? Math.min(Math.ceil(contentHeight), CARD_MAX_HEIGHT) : CARD_MAX_HEIGHT;
  return { width: CARD_WIDTH, height };
}

// The corner of `monitor`, from its own origin: on a second monitor the card belongs on that one.
export function cardPosition(monitor: Monitor): Position {
  const scale = monitor.scaleFactor > 0 ? monitor.scaleFactor : 1;
  return {
    x: Math.round((monitor.position.x + monitor.size.width) / scale) - CARD_WIDTH - CARD_MARGIN,
    y: Math.round(monitor.position.y / scale) + CARD_MARGIN,
  };
}

// The window's own monitor; when the window sits where no monitor is (it was left on one that is
// gone), the primary one, else any: the card must land where the user can see it.
export async function targetMonitor(win: WindowOps): Promise<Monitor | null> {
  const usable = (m: Monitor | null | undefined): m is Monitor => !!m && m.size.width > 0 && m.size.height > 0;
  const current = await win.currentMonitor().catch(() => null);
  if (usable(current)) return current;
  const primary = await win.primaryMonitor().catch(() => null);
  if (usable(primary)) return primary;
  const all = await win.availableMonitors().catch(() => [] as Monitor[]);
  return all.find(usable) ?? null;
}

const sameGeometry = (a: object | undefined, b: object) => a !== undefined && JSON.stringify(a) === JSON.stringify(b);

export interface Placer {
  // Lays the window out for card content of this height; calls run one after another.
  place(contentHeight: number): Promise<void>;
}

export function createPlacer(win: WindowOps, preferences: PreferencesStore): Placer {
  let queue: Promise<void> = Promise.resolve();

  // The store reports its own failed writes (a breadcrumb), and a failed write leaves the card
  // where it is.
  const remember = (key: string, value: Position | Size) =>
    sameGeometry(preferences.getWindowGeometry(key), value) ? undefined : preferences.setWindowGeometry(key, value);

  const placeNow = async (contentHeight: number) => {
    const size = cardSize(contentHeight);
    await win.setSize(size);
    const monitor = await targetMonitor(win);
    if (monitor) await win.setPosition(cardPosition(monitor));
    // What the shell says the window now is, not what was asked for: the window manager decides.
    const [position, outer] = await Promise.all([win.outerPosition(), win.outerSize()]);
    await remember(POSITION_KEY, { x: position.x, y: position.y });
    await remember(SIZE_KEY, { width: outer.width, height: outer.height });
  };

  return {
    place(contentHeight) {
      queue = queue.then(() => placeNow(contentHeight)).catch((error: unknown) => {
        addBreadcrumb("notification", "notification placement failed", "warning", { error: String(error) });
      });
      return queue;
    },
  };
}
