// Where the pill sits: the user drags it, and it comes back there at the next start. Stored in
// logical pixels so that it lands in the same place whatever the monitor's scale.

import type { Monitor, Position, Size, WindowOps } from "../../shell";
import type { PreferencesStore } from "../../stores/preferencesStore";

export const PILL_POSITION_KEY = "pill-position";
export const DEFAULT_PILL_POSITION: Position = { x: 20, y: 200 };

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

// Monitors are reported in physical pixels at their own scale.
const logical = (m: Monitor, area: { position: Position; size: Size }): Rect => {
  const s = m.scaleFactor > 0 ? m.scaleFactor : 1;
  return { x: area.position.x / s, y: area.position.y / s, width: area.size.width / s, height: area.size.height / s };
};

const contains = (outer: Rect, r: Rect) =>
  r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width && r.y + r.height <= outer.y + outer.height;

const distance = (r: Rect, p: Position) => {
  const dx = Math.max(r.x - p.x, 0, p.x - (r.x + r.width));
  const dy = Math.max(r.y - p.y, 0, p.y - (r.y + r.height));
  return Math.hypot(dx, dy);
};

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), Math.max(lo, hi));

// A saved place can lie where no monitor is any more (a monitor unplugged, a laptop undocked):
// the pill would be shown where nobody can see or reach it. Such a place is moved onto the
// nearest monitor's work area, as close to where it was as the pill fits.
export function keepOnMonitors(pos: Position, size: Size, monitors: readonly Monitor[]): Position {
  if (monitors.length === 0) return pos;
  const pill = { x: pos.x, y: pos.y, width: size.width, height: size.height };
  if (monitors.some((m) => contains(logical(m, m), pill))) return pos;
  const areas = monitors.map((m) => logical(m, m.workArea));
  const nearest = areas.reduce((best, a) => (distance(a, pos) < distance(best, pos) ? a : best));
  return {
    x: Math.round(clamp(pos.x, nearest.x, nearest.x + nearest.width - size.width)),
    y: Math.round(clamp(pos.y, nearest.y, nearest.y + nearest.height - size.height)),
  };
}

const isPosition = (v: unknown): v is Position =>
  !!v && typeof v === "object" && Number.isFinite((v as Position).x) && Number.isFinite((v as Position).y);

export async function restorePillPosition(win: WindowOps, prefs: PreferencesStore): Promise<Position> {
  await prefs.initialize();
  const saved = prefs.getWindowGeometry(PILL_POSITION_KEY);
  const wanted = isPosition(saved) ? saved : DEFAULT_PILL_POSITION;
  // Without the monitor list the saved place is used as it is.
  const [monitors, size, scale] = await Promise.all([
    win.availableMonitors().catch(() => [] as Monitor[]),
    win.outerSize().catch(() => ({ width: 0, height: 0 })),
    win.scaleFactor().catch(() => 1),
  ]);
  const s = scale > 0 ? scale : 1;
  const place = keepOnMonitors(wanted, { width: size.width / s, height: size.height / s }, monitors);
  await win.setPosition(place);
  return place;
}

export async function savePillPosition(win: WindowOps, prefs: PreferencesStore): Promise<Position> {
  const [position, scale] = await Promise.all([win.outerPosition(), win.scaleFactor()]);
  const s = scale > 0 ? scale : 1;
  const place = { x: position.x / s, y: position.y / s };
  await prefs.setWindowGeometry(PILL_POSITION_KEY, place);
  return place;
}

// A drag ends once the window stops moving: the place is stored this long after the last move.
export const MOVE_SETTLE_MS = 300;

// The window manager runs the drag the page starts, and the button's release goes to it, not to
// the page: the window's own moves say where the pill ended up. Each burst of moves is stored
// once, when it has settled.
export async function saveOnMoves(
  win: WindowOps,
  prefs: PreferencesStore,
  failed: (error: unknown) => void,
  settleMs = MOVE_SETTLE_MS,
): Promise<() => void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const off = await win.onMoved(() => {
    clearTimeout(timer);
    timer = setTimeout(() => void savePillPosition(win, prefs).catch(failed), settleMs);
  });
  return () => {
    clearTimeout(timer);
    off();
  };
}
