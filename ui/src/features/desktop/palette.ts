// Whether the command palette is open: one flag for the page.

import { useSyncExternalStore } from "react";
import { onPageReset } from "../../lib/pageReset";

let open = false;
// What had the focus when the palette opened; it gets it back when the palette closes.
let returnFocusTo: HTMLElement | null = null;
const listeners = new Set<() => void>();
const set = (next: boolean) => {
  if (open === next) return;
  if (next && typeof document !== "undefined") {
    returnFocusTo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  }
  open = next;
  for (const l of [...listeners]) l();
};
onPageReset(() => set(false));

export const commandPalette = {
  isOpen: () => open,
  open: () => set(true),
  close: () => set(false),
  toggle: () => set(!open),
  // Gives the focus back, once; false when there is nowhere to give it.
  returnFocus(): boolean {
    const target = returnFocusTo;
    returnFocusTo = null;
    if (!target?.isConnected) return false;
    target.focus();
    return true;
  },
  subscribe(listener: () => void) {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  },
};

export function useCommandPaletteOpen(): boolean {
  return useSyncExternalStore(commandPalette.subscribe, commandPalette.isOpen, commandPalette.isOpen);
}
