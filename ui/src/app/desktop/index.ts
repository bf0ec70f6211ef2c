// The main window's desktop integration, mounted in two places: the application shell (title,
// meeting detection, notification permission, in-app shortcuts, the command palette) and the root
// gate (close-to-hide, tray, system-wide shortcuts, updates).

import { useInAppShortcuts } from "./useInAppShortcuts";
import { useShellStart } from "./useShellStart";

export { DesktopIntegration } from "./DesktopIntegration";
export { CommandPaletteSlot } from "./CommandPaletteSlot";

export function useShellDesktop(): void {
  useShellStart();
  useInAppShortcuts();
}
