// What a meeting pop-up holds, and the texts and figures made from it: pure functions over the
// daemon's message and the instant passed in.
import type { TextKey } from "../../i18n";
import type { PopupKind } from "../../daemon/notificationHandlers";
import type { Message } from "../../daemon/protocol";
import "../../i18n/chunkTexts/notification";
import { isObject } from "../../lib/isObject";

export type CardType = "reminder" | "detected-calendar" | "detected-app" | "detected-audio";

export interface MeetingEvent {
  id?: unknown;
  title?: unknown;
  scheduledAt?: unknown;
  [other: string]: unknown;
}

export interface Card {
  // The event's id as the daemon knows it; null when it sent none, and then the card cannot be
  // answered.
  id: string | null;
  type: CardType;
  event: MeetingEvent;
  minutesUntil?: number;
  source?: string;
}

// How long a card stays when nobody touches it.
export const AUTO_DISMISS_MS: Readonly<Record<CardType, number>> = {
  reminder: 30_000,
  "detected-calendar": 10_000,
  "detected-app": 10_000,
  "detected-audio": 10_000,
};


function eventId(event: MeetingEvent): string | null {
  if (typeof event.id === "string" && event.id !== "") return event.id;
  if (typeof event.id === "number" && Number.isFinite(event.id)) return String(event.id);
  return null;
}

export function buildCard(kind: PopupKind, message: Message): Card {
  const event: MeetingEvent = isObject(message.event) ? message.event : {};
  const id = eventId(event);
  if (kind === "reminder") {
    const minutes = typeof message.minutesUntil === "number" && Number.isFinite(message.minutesUntil) ? message.minutesUntil : 0;
    return { id, type: "reminder", event, minutesUntil: minutes };
  }
  const source = typeof message.source === "string" ? message.source : undefined;
  const type: CardType = source === "calendar" ? "detected-calendar" : source === "app" ? "detected-app" : "detected-audio";
  return source === undefined ? { id, type, event } : { id, type, event, source };
}

// The same notice arrives once on this window's socket and once relayed by the main window;
// both give the same key.
export function noticeKey(card: Card): string {
  const who = card.id ?? JSON.stringify(card.event);
  const what = card.type === "reminder" ? `in:${card.minutesUntil}` : `from:${card.source ?? ""}`;
  return `${card.type}|${who}|${what}`;
}

export const eventTitle = (card: Card): string => (typeof card.event.title === "string" ? card.event.title.trim() : "");

// The start as ms since the epoch, when the daemon gave a readable one.
export function scheduledAt(card: Card): number | undefined {
  const at = card.event.scheduledAt;
  if (typeof at === "number") return Number.isFinite(at) ? at : undefined;
  if (typeof at !== "string") return undefined;
  const parsed = Date.parse(at);
  return Number.isNaN(parsed) ? undefined : parsed;
}

const two = (n: number) => String(n).padStart(2, "0");

// Time left until the start: "1:05:09" from an hour on, "4:07" below. Whole seconds are rounded
// up, so the last second still reads "0:01" and nothing reads "0:00" while the start is ahead.
export function formatCountdown(remainingMs: number): string {
  const total = Math.max(0, Math.ceil(remainingMs / 1000));
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = total % 60;
  return hours >= 1 ? `${hours}:${two(minutes)}:${two(seconds)}` : `${minutes}:${two(seconds)}`;
}

// A card is about a meeting now or soon: a start further ahead than a day is a wrong date (one
// read 2,399,500,679 hours ahead), and shows no countdown rather than an endless row of digits.
export const MAX_COUNTDOWN_MS = 24 * 3_600_000;

// The countdown's text at `now`, or none once the start is not ahead any more, or too far ahead.
export function countdownAt(card: Card, now: number): string | undefined {
  const at = scheduledAt(card);
  return at !== undefined && at > now && at - now <= MAX_COUNTDOWN_MS ? formatCountdown(at - now) : undefined;
}

type Translate = (key: TextKey, values?: Record<string, unknown>) => string;

// The operating-system notification for a card.
export function osNotificationText(card: Card, t: Translate): { title: string; body: string } {
  const title = eventTitle(card);
  if (card.type === "reminder") {
    const name = title || t("notification.untitled");
    const minutes = card.minutesUntil ?? 0;
    return {
      title: t("notification.os.reminderTitle"),
      body: minutes > 0 ? t("notification.os.startsIn", { title: name, minutes }) : t("notification.os.starting", { title: name }),
    };
  }
  return { title: t("notification.os.detectedTitle"), body: title || card.source || t("notification.os.inProgress") };
}
