// The permission rows of the Permissions tab as one table: each row's texts, how its state is
// read, what asking for it does, and where its settings page is. The tab draws every row with the
// one `PermissionRow`; the audio devices are a section of their own.

import type { TextKey } from "../../../i18n";
import { pageNotificationsDenied } from "../../../lib/pageNotifications";
import { shell } from "../../../shell";
import { grantState, systemAudioState, type GrantState } from "./devices";
import { pollPermission } from "./poll";

// Every native command the tab sends.
export type PermissionCommand =
  | "audio_list_devices"
  | "audio_list_output_devices"
  | "audio_check_microphone_permission"
  | "audio_request_microphone_permission"
  | "audio_open_microphone_settings"
  | "audio_check_system_audio_permission"
  | "audio_request_system_audio_permission"
  | "audio_open_system_audio_settings"
  | "audio_check_full_disk_access_permission"
  | "audio_open_full_disk_access_settings"
  | "check_accessibility_permission"
  | "request_accessibility_permission"
  | "open_accessibility_settings";

export const invoke = <T = unknown,>(cmd: PermissionCommand) => shell().invoke<T>(cmd);

const WINDOWS_NOTIFICATION_SETTINGS = "ms-settings:privacy-notifications";
const MAC_NOTIFICATION_SETTINGS = [
  "x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=com.corvane.desktop",
  "x-apple.systempreferences:com.apple.preference.notifications",
];

export interface PermissionPiece {
  id: "systemAudio" | "notifications" | "fileAccess" | "accessibility";
  section: TextKey;
  label: TextKey;
  // The row's note: always, or only while denied.
  note?: TextKey;
  deniedNote?: TextKey;
  // The row shows its state in words where it is not granted.
  statusText?: boolean;
  // Off macOS the state is known without asking: no check runs.
  fixedOffMac?: GrantState;
  macOnly?: boolean;
  // Read the state; a throw is reported with `checkFailed` and reads as `fallback()` (unknown).
  check(mac: boolean): Promise<GrantState>;
  checkFailed: string;
  fallback?(): GrantState;
  // Asking for the permission; null means: read the state again.
  request?: { label: TextKey; busyLabel?: TextKey; run(): Promise<GrantState | null>; failed: string };
  // The operating system's settings page; the state is read again 2000 ms after it opens.
  open?: { macOnly?: boolean; run(mac: boolean): Promise<void>; failed: string };
  relaunch?: boolean;
}

const fromCode = (state: ReturnType<typeof systemAudioState>): GrantState => (state === "confirmed" ? "granted" : state === "denied" ? "denied" : "unknown");
const pollOutcome = (o: Awaited<ReturnType<typeof pollPermission>>): GrantState | null => (o === 1 ? "granted" : o === -1 ? "denied" : null);

export const PERMISSION_PIECES: readonly PermissionPiece[] = [
  {
    id: "systemAudio",
    section: "settings.permissions.systemAudio",
    label: "settings.permissions.systemAudioPermission",
    deniedNote: "settings.permissions.systemAudioDenied",
    fixedOffMac: "granted",
    check: async () => fromCode(systemAudioState(await invoke("audio_check_system_audio_permission"))),
    checkFailed: "System audio permission check failed",
    request: {
      label: "settings.permissions.grant",
      busyLabel: "settings.permissions.awaiting",
      run: async () => {
        if (await invoke<boolean>("audio_request_system_audio_permission")) return "granted";
        return pollOutcome(await pollPermission(() => invoke("audio_check_system_audio_permission")));
      },
      failed: "System audio permission request failed",
    },
    open: { run: () => invoke("audio_open_system_audio_settings"), failed: "Open system audio settings failed" },
    relaunch: true,
  },
  {
    id: "notifications",
    section: "settings.permissions.notifications",
    label: "settings.permissions.notificationPermission",
    note: "settings.permissions.notificationHint",
    deniedNote: "settings.permissions.notificationsBlocked",
    check: async () => {
      if (await shell().facilities.notificationPermissionGranted()) return "granted";
      return pageNotificationsDenied() ? "denied" : "unknown";
    },
    checkFailed: "Notification permission check failed",
    // The shell not answering is no grant: the page's own permission still says whether it is denied.
    fallback: () => (pageNotificationsDenied() ? "denied" : "unknown"),
    request: {
      label: "settings.permissions.allowNotifications",
      run: async () => ((await shell().facilities.requestNotificationPermission()) === "granted" ? "granted" : "denied"),
      failed: "Notification permission request failed",
    },
    open: {
      run: async (mac) => {
        const openUrl = (url: string) => shell().facilities.openUrl(url);
        if (!mac) await openUrl(WINDOWS_NOTIFICATION_SETTINGS);
        else await openUrl(MAC_NOTIFICATION_SETTINGS[0]!).catch(() => openUrl(MAC_NOTIFICATION_SETTINGS[1]!));
      },
      failed: "Open notification settings failed",
    },
  },
  {
    id: "fileAccess",
    section: "settings.permissions.fileAccess",
    label: "settings.permissions.fileAccessLabel",
    note: "settings.permissions.fileAccessHint",
    statusText: true,
    check: async () => grantState(await invoke("audio_check_full_disk_access_permission")),
    checkFailed: "File access permission check failed",
    open: { macOnly: true, run: () => invoke("audio_open_full_disk_access_settings"), failed: "audio_open_full_disk_access_settings failed" },
  },
  {
    id: "accessibility",
    section: "settings.permissions.accessibility",
    label: "settings.permissions.accessibilityLabel",
    statusText: true,
    macOnly: true,
    check: async () => grantState(await invoke("check_accessibility_permission")),
    checkFailed: "Accessibility permission check failed",
    request: {
      label: "settings.permissions.grantAccess",
      run: async () => {
        await invoke("request_accessibility_permission");
        return null;
      },
      failed: "request_accessibility_permission failed",
    },
    open: { macOnly: true, run: () => invoke("open_accessibility_settings"), failed: "open_accessibility_settings failed" },
  },
];
