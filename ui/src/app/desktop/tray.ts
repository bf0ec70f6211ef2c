// The tray icon and its menu, from the root gate on. A page that crashed or reloaded may have left
// its icon and items behind: they are removed before the new ones are made.

import type { Shell, TraySpec } from "../../shell";
import type { TextKey } from "../../i18n";
import { exit } from "../../features/desktop/process";
import "../../i18n/chunkTexts/desktop";

export const TRAY_ID = "corvane-system-tray";
export const TRAY_MENU_ID = "corvane-tray-menu";
export const TRAY_START_RECORDING = "tray-start-recording";
export const TRAY_OPEN_SETTINGS = "tray-open-settings";

export const TRAY_ITEMS = [
  { id: "open-corvane", text: "desktop.tray.open" },
  { id: TRAY_START_RECORDING, text: "desktop.tray.startRecording" },
  { id: TRAY_OPEN_SETTINGS, text: "desktop.tray.settings" },
  { id: "quit-corvane", text: "desktop.tray.quit" },
] as const satisfies readonly { id: string; text: TextKey }[];

export type TrayItemId = (typeof TRAY_ITEMS)[number]["id"];
const ITEM_IDS: readonly string[] = TRAY_ITEMS.map((i) => i.id);
const MADE_IDS = [...ITEM_IDS, TRAY_MENU_ID];

export function traySpec(t: (key: TextKey) => string): TraySpec {
  return {
    id: TRAY_ID,
    menuId: TRAY_MENU_ID,
    items: TRAY_ITEMS.map((i) => ({ id: i.id, text: t(i.text) })),
    tooltip: t("desktop.tray.tooltip"),
    menuOnLeftClick: true,
  };
}

export async function showMainWindow(s: Shell): Promise<void> {
  await s.window.show();
  await s.window.unminimize();
  await s.window.setFocus();
}

// What a chosen item does; the two events are the page's own, heard back by its listeners.
export async function chooseTrayItem(s: Shell, id: string): Promise<void> {
  switch (id) {
    case "open-corvane":
      return showMainWindow(s);
    case TRAY_START_RECORDING:
    case TRAY_OPEN_SETTINGS:
      return s.emit(id);
    case "quit-corvane":
      return exit(0);
  }
}

// One build or removal at a time, in the order asked (a quick remount must not interleave them).
let queue: Promise<unknown> = Promise.resolve();
const serial = <T>(step: () => Promise<T>): Promise<T> => {
  const next = queue.then(step, step);
  queue = next.catch(() => undefined);
  return next;
};

export const removeTray = (s: Shell): Promise<void> => serial(() => s.tray.remove(TRAY_ID, MADE_IDS));

export function buildTray(s: Shell, spec: TraySpec): Promise<void> {
  return serial(async () => {
    await s.tray.remove(TRAY_ID, MADE_IDS);
    await s.tray.create(spec);
  });
}

export const isTrayItem = (id: string): id is TrayItemId => ITEM_IDS.includes(id);
