// What the main window does when its application shell starts: its title, meeting detection (for
// as long as the shell stays) and the notification permission; none waits for another.

import { useEffect } from "react";
import { shell, type Shell } from "../../shell";
import { i18n } from "../../i18n";
import { reportError } from "../../lib/reporting";
import "../../i18n/chunkTexts/desktop";

// Granted exactly when the page says so; a page that has not decided asks the shell.
export async function notificationPermissionGranted(s: Shell): Promise<boolean> {
  const state = typeof Notification === "undefined" ? "default" : Notification.permission;
  if (state === "default") return s.facilities.notificationPermissionGranted();
  return state === "granted";
}

export async function askNotificationPermission(s: Shell): Promise<void> {
  try {
    if (!(await notificationPermissionGranted(s))) await s.facilities.requestNotificationPermission();
  } catch {
    // Refused or unanswered: operating-system notifications stay off.
  }
}

export function startShell(s: Shell): () => void {
  void s.window.setTitle(i18n.t("desktop.windowTitle")).catch((e: unknown) => reportError(e, "window-title"));
  void s.invoke("start_meeting_detection").catch((e: unknown) => reportError(e, "meeting-detection"));
  void askNotificationPermission(s);
  return () => {
    void s.invoke("stop_meeting_detection").catch((e: unknown) => reportError(e, "meeting-detection"));
  };
}

export function useShellStart(): void {
  useEffect(() => startShell(shell()), []);
}
