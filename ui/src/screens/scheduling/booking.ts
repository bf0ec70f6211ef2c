// Booking types: the cloud's record read with its defaults, the screen's card, and the form
// written both ways.

import { z } from "../../lib/zod";
import "../../i18n/chunkTexts/scheduling";

export const DAY_KEYS = ["monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"] as const;
export type DayKey = (typeof DAY_KEYS)[number];
export const DURATIONS = [15, 30, 45, 60, 90, 120] as const;
export const BOOKING_WINDOWS = ["7 d", "14 d", "30 d", "60 d", "90 d"] as const;
export const MIN_NOTICES = ["30 m", "1 h", "2 h", "4 h", "8 h", "24 h", "48 h"] as const;
export const CONFERENCING_LABELS: Record<string, string> = { "google-meet": "Google Meet", zoom: "Zoom", teams: "Teams", phone: "Phone" };
export const DEFAULT_START = "09:00";
export const DEFAULT_END = "17:00";

type Raw = Record<string, unknown>;
const str = (v: unknown, d: string) => (typeof v === "string" ? v : typeof v === "number" ? String(v) : d);

export interface MeetingType {
  id: string;
  orgId: string;
  projectId: string;
  meetingType: string;
  isVisible: boolean;
  duration: string;
  teamId: string | null;
  location: string;
  bookingWindowDuration: string;
  bookingWindowMinNotice: string;
  title: string;
  slug: string;
  typeName: string;
  domain: string;
  orgName: string;
  projectName: string;
  quorCodewords: { triggerWords: string[]; confirm: boolean };
  meetingHours: Record<string, { startTime: string; endTime: string }[]> | null;
}

export function readMeetingType(r: Raw): MeetingType {
  const cw = (r.quorCodewords ?? {}) as Raw;
  return {
    id: str(r.id, ""),
    orgId: str(r.orgId, ""),
    projectId: str(r.projectId, ""),
    meetingType: str(r.meetingType, "INDIVIDUAL") || "INDIVIDUAL",
    isVisible: r.isVisible !== false,
    duration: str(r.duration, "30 m"),
    teamId: r.teamId === undefined || r.teamId === null ? null : String(r.teamId),
    location: str(r.location, "GOOGLE_MEET"),
    bookingWindowDuration: str(r.bookingWindowDuration, "30 d"),
    bookingWindowMinNotice: str(r.bookingWindowMinNotice, "1 h"),
    title: str(r.title, ""),
    slug: str(r.slug, ""),
    typeName: str(r.typeName, ""),
    domain: str(r.domain, ""),
    orgName: str(r.orgName, ""),
    projectName: str(r.projectName, ""),
    quorCodewords: {
      triggerWords: Array.isArray(cw.triggerWords) ? cw.triggerWords.filter((w): w is string => typeof w === "string") : [],
      confirm: cw.confirm === true,
    },
    meetingHours: r.meetingHours !== null && typeof r.meetingHours === "object" ? (r.meetingHours as MeetingType["meetingHours"]) : null,
  };
}

export interface BookingTypeCard {
  id: string;
  name: string;
  bookingLink: string;
  isActive: boolean;
  triggers: string[];
  type: "individual" | "team";
  teamName: string;
  defaultDuration: number;
  videoconferencing: string;
}

export const leadingNumber = (text: string): number | null => {
  const m = /^\s*(\d+)/.exec(text);
  return m ? Number(m[1]) : null;
};

export function toCard(t: MeetingType): BookingTypeCard {
  const loc = t.location.toLowerCase().replace("_", "-");
  return {
    id: t.id,
    name: t.title,
    bookingLink: `${t.slug}/${t.typeName}`,
    isActive: t.isVisible,
    triggers: t.quorCodewords.triggerWords,
    type: t.meetingType.toLowerCase() === "individual" ? "individual" : "team",
    teamName: t.orgName + (t.projectName ? ` / ${t.projectName}` : ""),
    defaultDuration: leadingNumber(t.duration) ?? 30,
    videoconferencing: loc || "google-meet",
  };
}

const range = z.object({ clientId: z.string(), startTime: z.string(), endTime: z.string() });
const day = z.object({ dayKey: z.enum(DAY_KEYS), enabled: z.boolean(), ranges: z.array(range) });

// Messages are text keys, translated where they show.
export const bookingTypeSchema = z
  .object({
    name: z.string().trim().min(1, "scheduling.nameRequired"),
    bookingScope: z.enum(["individual", "team"]),
    teamId: z.string().nullable(),
    assignmentType: z.enum(["collective", "round-robin"]),
    duration: z.number(),
    videoconferencing: z.literal("google-meet"),
    triggers: z.string(),
    bookingWindowDuration: z.string(),
    bookingWindowMinNotice: z.string(),
    useGlobalHours: z.boolean(),
    meetingHours: z.array(day),
    isVisible: z.boolean(),
  })
  .superRefine((v, ctx) => {
    if (v.bookingScope === "team" && !v.teamId) ctx.addIssue({ code: "custom", path: ["teamId"], message: "scheduling.teamRequired" });
  });
export type BookingTypeForm = z.input<typeof bookingTypeSchema>;
export type DayHours = BookingTypeForm["meetingHours"][number];

let nextClientId = 0;
export const newRange = (startTime = DEFAULT_START, endTime = DEFAULT_END) => ({ clientId: `r${++nextClientId}`, startTime, endTime });

export const defaultWeek = (): DayHours[] =>
  DAY_KEYS.map((dayKey, i) => ({ dayKey, enabled: i < 5, ranges: i < 5 ? [newRange()] : [] }));

export const defaultBookingForm = (): BookingTypeForm => ({
  name: "",
  bookingScope: "individual",
  teamId: null,
  assignmentType: "collective",
  duration: 30,
  videoconferencing: "google-meet",
  triggers: "",
  bookingWindowDuration: "30 d",
  bookingWindowMinNotice: "30 m",
  useGlobalHours: true,
  meetingHours: defaultWeek(),
  isVisible: true,
});

export const slugOf = (name: string) => name.trim().toLowerCase().replace(/\s+/g, "-");
export const codeWords = (text: string) => text.split(",").map((w) => w.trim()).filter((w) => w !== "");

export function weekMap(days: readonly DayHours[]): Record<string, { startTime: string; endTime: string }[]> {
  const out: Record<string, { startTime: string; endTime: string }[]> = {};
  for (const d of days) out[d.dayKey.toUpperCase()] = d.enabled ? d.ranges.map(({ startTime, endTime }) => ({ startTime, endTime })) : [];
  return out;
}

// The record sent on create and update ("custom hours" is the switch's off state of "use global").
export function bookingRecord(f: BookingTypeForm): Record<string, unknown> {
  const team = f.bookingScope === "team";
  return {
    title: f.name.trim(),
    duration: `${f.duration} m`,
    location: f.videoconferencing.toUpperCase().replace(/-/g, "_"),
    meetingType: !team ? "INDIVIDUAL" : f.assignmentType === "collective" ? "ALL" : "ROUND_ROBIN",
    isVisible: f.isVisible,
    bookingWindowDuration: f.bookingWindowDuration,
    bookingWindowMinNotice: f.bookingWindowMinNotice,
    quorCodewords: { triggerWords: codeWords(f.triggers), confirm: true },
    ...(team && f.teamId ? { teamId: Number(f.teamId) } : {}),
    ...(!f.useGlobalHours ? { meetingHours: weekMap(f.meetingHours) } : {}),
  };
}

export function createRecord(f: BookingTypeForm): Record<string, unknown> {
  const slug = slugOf(f.name);
  return { ...bookingRecord(f), slug, typeName: slug };
}

export function formFromType(t: MeetingType): BookingTypeForm {
  const kind = t.meetingType.toUpperCase();
  const minutes = leadingNumber(t.duration);
  const loc = t.location.toLowerCase().replace(/_/g, "-");
  const hours = t.meetingHours;
  return {
    ...defaultBookingForm(),
    name: t.title,
    bookingScope: kind === "ALL" || kind === "ROUND_ROBIN" ? "team" : "individual",
    assignmentType: kind === "ROUND_ROBIN" ? "round-robin" : "collective",
    teamId: t.teamId,
    duration: minutes !== null && (DURATIONS as readonly number[]).includes(minutes) ? minutes : 30,
    videoconferencing: loc === "google-meet" ? "google-meet" : "google-meet",
    triggers: t.quorCodewords.triggerWords.join(", "),
    bookingWindowDuration: t.bookingWindowDuration,
    bookingWindowMinNotice: t.bookingWindowMinNotice,
    isVisible: t.isVisible,
    useGlobalHours: hours === null,
    meetingHours: hours
      ? DAY_KEYS.map((dayKey) => {
          const list = hours[dayKey.toUpperCase()] ?? hours[dayKey] ?? [];
          return { dayKey, enabled: list.length > 0, ranges: list.map((r) => newRange(r.startTime || DEFAULT_START, r.endTime || DEFAULT_END)) };
        })
      : defaultWeek(),
  };
}

// 90 shows as 1.5 h; below an hour in minutes.
export const durationLabel = (minutes: number) => (minutes < 60 ? `${minutes} min` : `${minutes / 60} h`);
export const windowLabel = (value: string) => `${leadingNumber(value) ?? value} days`;
export const noticeLabel = (value: string) => value.replace(" ", "");

// The duration as the cloud takes it: blank is "30 m"; a number with "m" (blanks or not) is the
// number, a blank and "m"; anything else goes as it is.
export function cloudDuration(value: string): string {
  if (value.trim() === "") return "30 m";
  const m = /^\s*(\d+)\s*[mM]\s*$/.exec(value);
  return m ? `${m[1]} m` : value;
}
