// Whether the command palette is open: one flag for the page.

import { useSyncExternalStore } from "react";
import { onPageReset } from "../../lib/pageReset";

let open = false;
const listeners = new Set<() => void>();
const set = (next: boolean) => {
  if (open === next) return;
  open = next;
  for (const l of [...listeners]) l();
};
onPageReset(() => set(false));

export const commandPalette = {
  isOpen: () => open,
  open: () => set(true),
  close: () => set(false),
  toggle: () => set(!open),
  subscribe(listener: () => void) {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  },
};

export function useCommandPaletteOpen(): boolean {
  return useSyncExternalStore(commandPalette.subscribe, commandPalette.isOpen, commandPalette.isOpen);
}
