import { freshInstall, type Reply } from "./bridge";

// What the program answers for the desktop facilities the main window uses from the root gate on.
export const desktopReplies: Record<string, Reply> = {
  ...freshInstall,
  "plugin:window|set_title": { value: null },
  "plugin:window|take_close_requests": { value: null },
  "plugin:window|show": { value: null },
  "plugin:window|unminimize": { value: null },
  "plugin:window|set_focus": { value: null },
  "plugin:menu|new": { value: { rid: 1 } },
  "plugin:menu|close_by_id": { value: false },
  "plugin:tray|new": { value: "corvane-system-tray" },
  "plugin:tray|get_by_id": { value: null },
  "plugin:global-shortcut|is_registered": { value: false },
  "plugin:global-shortcut|register": { value: null },
  "plugin:global-shortcut|unregister": { value: null },
  "plugin:notification|is_permission_granted": { value: true },
  start_meeting_detection: { value: null },
  stop_meeting_detection: { value: null },
  "plugin:updater|check": { value: null },
};
