// The schedule dialog's rules: its form, the days and times it offers, and the booking it sends.

import { z } from "../../lib/zod";
import type { SlotsByDay } from "../../api/scheduling";
import { cloudDuration } from "./booking";
import "../../i18n/chunkTexts/scheduling";

export const MEETING_KINDS = [
  { key: "discovery-call", label: "Discovery Call" },
  { key: "intro-call", label: "Intro Call" },
  { key: "customer-review", label: "Customer Review" },
] as const;
export const SCHEDULE_DURATIONS = ["15m", "30m", "45m", "60m", "90m", "120m"] as const;

export const scheduleSchema = z.object({
  mode: z.enum(["quick", "type"]),
  kind: z.string(),
  title: z.string().trim().min(1, "scheduling.titleRequired"),
  date: z.string().min(1, "scheduling.dateRequired"),
  time: z.string().min(1, "scheduling.timeRequired"),
  duration: z.string(),
  participants: z.string(),
});
export type ScheduleForm = z.input<typeof scheduleSchema>;

export const isoDay = (d: Date) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;

export const scheduleDefaults = (today: Date): ScheduleForm => ({
  mode: "quick",
  kind: "discovery-call",
  title: "",
  date: isoDay(today),
  time: "",
  duration: "30m",
  participants: "",
});

export const availableSlots = (slots: SlotsByDay, day: string) => (slots[day] ?? []).filter((s) => s.available);

// Days before today and days without a free slot cannot be picked.
export const dayDisabled = (day: string, today: string, slots: SlotsByDay) => day < today || availableSlots(slots, day).length === 0;

// From this month to December of next year.
export function pickerMonths(today: Date): { year: number; month: number }[] {
  const out: { year: number; month: number }[] = [];
  for (let y = today.getFullYear(), m = today.getMonth(); y < today.getFullYear() + 1 || (y === today.getFullYear() + 1 && m <= 11); ) {
    out.push({ year: y, month: m });
    m += 1;
    if (m === 12) {
      m = 0;
      y += 1;
    }
  }
  return out;
}

export const slotValue = (s: { time: string; period: string }) => `${s.time}|${s.period}`;
export const splitEmails = (text: string) => text.split(/[\n,;]+/).map((e) => e.trim()).filter((e) => e !== "");

export function bookingBody(f: ScheduleForm, timezone: string): Record<string, unknown> {
  const [time = "", period = ""] = f.time.split("|");
  const kind = MEETING_KINDS.find((k) => k.key === f.kind);
  return {
    timezone,
    day: f.date,
    meetingType: { title: f.mode === "type" && kind ? kind.label : f.title.trim(), duration: cloudDuration(f.duration), location: "GOOGLE_MEET" },
    slot: { time, period: period === "AM" || period === "PM" ? period : null },
    emails: splitEmails(f.participants),
    guests: [],
    externalGuests: [],
  };
}
