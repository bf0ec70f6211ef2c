// The desktop's own notification for a card, through the shell's notification facility. The
// page's permission decides first; where it has no say ("default"), the shell is asked.
import type { TextKey } from "../../i18n";
import { captureError } from "../../lib/reporting";
import type { Facilities } from "../../shell";
import { osNotificationText, type Card } from "./cards";

type Translate = (key: TextKey, values?: Record<string, unknown>) => string;

export type NotifyFacilities = Pick<Facilities, "notificationPermissionGranted" | "requestNotificationPermission" | "notify">;

function pagePermission(): NotificationPermission {
  return typeof Notification === "undefined" ? "default" : Notification.permission;
}

async function permitted(facilities: NotifyFacilities, permission: NotificationPermission): Promise<boolean> {
  const granted = permission === "default" ? await facilities.notificationPermissionGranted() : permission === "granted";
  return granted || (await facilities.requestNotificationPermission()) === "granted";
}

// Never rejects: a notification that cannot be shown is reported and the card goes on.
export async function raiseOsNotification(
  facilities: NotifyFacilities,
  card: Card,
  t: Translate,
  permission: () => NotificationPermission = pagePermission,
): Promise<boolean> {
  const label = card.type === "reminder" ? "reminder" : "meeting-detected";
  try {
    if (!(await permitted(facilities, permission()))) return false;
    await facilities.notify({ ...osNotificationText(card, t), sound: "default" });
    return true;
  } catch (error) {
    const message = `[notification] native notification failed (${label})`;
    captureError(error, { source: "notification" }, { message });
    return false;
  }
}
