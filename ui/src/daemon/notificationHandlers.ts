// The notification window shows meeting pop-ups; the daemon's two meeting messages (sent to it
// directly, or relayed by the main window as shell events) each make a card.
import type { HandlerTable, Message } from "./protocol";

export type PopupKind = "reminder" | "meeting-detected";

export interface NotificationContext {
  show(kind: PopupKind, message: Message): void;
}

export const notificationHandlers: HandlerTable<NotificationContext> = {
  "calendar:reminder": (m, c) => c.show("reminder", m),
  "calendar:meeting-detected": (m, c) => c.show("meeting-detected", m),
};

// The shell events the main window relays, with the pop-up each makes.
export const RELAYED_EVENTS: readonly (readonly ["notification:reminder" | "notification:meeting-detected", PopupKind])[] = [
  ["notification:reminder", "reminder"],
  ["notification:meeting-detected", "meeting-detected"],
];
