// The Scheduling settings tab: the form it shows, derived from the stored settings and the
// project's schedule, and the record a change writes back.

import { DAY_KEYS, DEFAULT_END, DEFAULT_START, type DayKey } from "./booking";
import { isObject } from "../../lib/isObject";

type Raw = Record<string, unknown>;

export type NoticeUnit = "minutes" | "hours" | "days";
export interface WeekDay {
  dayKey: DayKey;
  enabled: boolean;
  ranges: { startTime: string; endTime: string }[];
}
export interface Override {
  id: string;
  date: string;
  startTime: string;
  endTime: string;
}
export interface ScheduleFormState {
  weeklyHours: WeekDay[];
  overrides: Override[];
  bufferBeforeMinutes: string;
  bufferAfterMinutes: string;
  maxMeetingsPerDay: string;
  minimumNoticeValue: string;
  minimumNoticeUnit: NoticeUnit;
  defaultDurationMinutes: string;
  timeSlotsToSuggest: string;
  autoDetectIntent: boolean;
}

export const BUFFER_CHOICES = ["0", "5", "10", "15", "30"] as const;
export const DEFAULT_DURATION_CHOICES = ["15", "30", "45", "60"] as const;
export const SLOT_CHOICES = ["2", "3", "4", "5"] as const;
export const NOTICE_UNITS: readonly NoticeUnit[] = ["minutes", "hours", "days"];

export const schedulerOf = (settings: unknown): Raw => (isObject(settings) && isObject(settings.schedulerSettings) ? settings.schedulerSettings : {});

// Where the values come from: the user's own when they do not follow the project, else the project's.
export function sourceOf(user: Raw, project: Raw | undefined): { schedule: Raw | null; rules: Raw } {
  const own = user.useProjectDefaults === false;
  const userSchedule = isObject(user.schedule) ? user.schedule : null;
  const projectSchedule = project && isObject(project.schedule) ? project.schedule : null;
  const schedule = own && userSchedule ? userSchedule : (projectSchedule ?? userSchedule);
  const rules = own ? user : (project ?? user);
  return { schedule, rules };
}

const firstDigits = (v: unknown, fallback: string) => {
  const m = typeof v === "string" ? /\d+/.exec(v) : typeof v === "number" ? [String(v)] : null;
  return m ? m[0]! : fallback;
};

export function readNotice(v: unknown): { value: string; unit: NoticeUnit } {
  if (v === undefined || v === null || v === "") return { value: "4", unit: "hours" };
  const text = String(v);
  const m = /^\s*(\d+)\s*(.*)$/.exec(text);
  if (!m) return { value: text, unit: "hours" };
  const letter = m[2]!.trim().charAt(0).toLowerCase();
  return { value: m[1]!, unit: letter === "m" ? "minutes" : letter === "d" ? "days" : "hours" };
}

const time = (v: unknown, d: string) => (typeof v === "string" && v !== "" ? v : d);

// A date-time read in the given time zone, as "YYYY-MM-DD".
export function dayIn(value: string, timeZone: string): string {
  if (/^\d{4}-\d{2}-\d{2}$/.test(value)) return value;
  const d = new Date(/^\d+$/.test(value) ? Number(value) : value);
  if (Number.isNaN(d.getTime())) return value.slice(0, 10);
  try {
    return new Intl.DateTimeFormat("sv-SE", { timeZone, year: "numeric", month: "2-digit", day: "2-digit" }).format(d);
  } catch {
    return d.toISOString().slice(0, 10);
  }
}

export function deriveForm(settings: unknown, project: Raw | undefined, timeZone: string): ScheduleFormState {
  const user = schedulerOf(settings);
  const { schedule, rules } = sourceOf(user, project);
  const weekly = schedule && isObject(schedule.weeklyHours) ? schedule.weeklyHours : null;
  const weeklyHours = DAY_KEYS.map((dayKey, i): WeekDay => {
    const list = weekly ? (weekly[dayKey.toUpperCase()] ?? weekly[dayKey]) : undefined;
    const ranges = Array.isArray(list) ? list.filter(isObject).map((r) => ({ startTime: time(r.startTime, DEFAULT_START), endTime: time(r.endTime, DEFAULT_END) })) : [];
    const enabled = schedule ? ranges.length > 0 : i < 5;
    return { dayKey, enabled, ranges: ranges.length > 0 ? ranges : [{ startTime: DEFAULT_START, endTime: DEFAULT_END }] };
  });
  const overwrites = schedule && Array.isArray(schedule.overwrites) ? schedule.overwrites.filter(isObject) : [];
  const overrides = overwrites
    .filter((o) => typeof o.date === "string" && o.date !== "")
    .map((o, i): Override => {
      const r = Array.isArray(o.timeRanges) && isObject(o.timeRanges[0]) ? o.timeRanges[0] : {};
      const date = dayIn(o.date as string, timeZone);
      const startTime = time(r.startTime, DEFAULT_START);
      const endTime = time(r.endTime, DEFAULT_END);
      return { id: typeof o.id === "string" && o.id !== "" ? o.id : [date, startTime, endTime, i].join(":"), date, startTime, endTime };
    });
  const notice = readNotice(user.minimumNotice);
  const prefs = isObject(user.quorPreferences) ? user.quorPreferences : {};
  const cap = rules.maximumMeetingsPerDay;
  return {
    weeklyHours,
    overrides,
    bufferBeforeMinutes: firstDigits(rules.beforeEvent, "30"),
    bufferAfterMinutes: firstDigits(rules.afterEvent, "30"),
    maxMeetingsPerDay: typeof cap === "number" && Number.isFinite(cap) ? String(cap) : typeof cap === "string" ? cap : "",
    minimumNoticeValue: notice.value,
    minimumNoticeUnit: notice.unit,
    defaultDurationMinutes: firstDigits(prefs.defaultDuration, "30"),
    timeSlotsToSuggest: prefs.numberOfSlots === undefined || prefs.numberOfSlots === null ? "3" : String(prefs.numberOfSlots),
    autoDetectIntent: typeof prefs.autodetectSchedulingIntent === "boolean" ? prefs.autodetectSchedulingIntent : true,
  };
}

export type FormField = keyof ScheduleFormState;
// Changing one of these leaves the project's defaults.
const OWN_SCHEDULE_FIELDS: readonly FormField[] = ["weeklyHours", "overrides", "bufferBeforeMinutes", "bufferAfterMinutes", "maxMeetingsPerDay"];

const UNIT_LETTER: Record<NoticeUnit, string> = { minutes: "m", hours: "h", days: "d" };

// The body of the save after a change of `changed`, built from the stored record and the form.
export function saveBody(settings: unknown, form: ScheduleFormState, changed: readonly FormField[], orgTimeZone: string, systemZone: string): Raw {
  const user = schedulerOf(settings);
  const stored = isObject(user.schedule) ? user.schedule : {};
  const prefs = isObject(user.quorPreferences) ? user.quorPreferences : {};
  const leaves = changed.some((f) => OWN_SCHEDULE_FIELDS.includes(f));
  const cap = form.maxMeetingsPerDay.trim() === "" ? NaN : Number(form.maxMeetingsPerDay);
  const weeklyHours: Record<string, { startTime: string; endTime: string }[]> = {};
  for (const d of form.weeklyHours) weeklyHours[d.dayKey.toUpperCase()] = d.enabled ? d.ranges.map((r) => ({ ...r })) : [];
  return {
    timezone: orgTimeZone,
    schedulerSettings: {
      useProjectDefaults: leaves ? false : typeof user.useProjectDefaults === "boolean" ? user.useProjectDefaults : true,
      enabled: typeof user.enabled === "boolean" ? user.enabled : true,
      timezone: typeof user.timezone === "string" && user.timezone !== "" ? user.timezone : systemZone,
      reminderLeadTime: user.reminderLeadTime ?? 5,
      reminderEnabled: typeof user.reminderEnabled === "boolean" ? user.reminderEnabled : true,
      outOfOffice: Array.isArray(user.outOfOffice) ? user.outOfOffice : [],
      schedule: {
        weeklyHours,
        holidays: Array.isArray(stored.holidays) ? stored.holidays : [],
        overwrites: form.overrides.map((o) => ({ id: o.id, date: o.date, isAvailable: true, timeRanges: [{ startTime: o.startTime, endTime: o.endTime }] })),
      },
      beforeEvent: `${form.bufferBeforeMinutes} m`,
      afterEvent: `${form.bufferAfterMinutes} m`,
      maximumMeetingsPerDay: Number.isFinite(cap) ? cap : null,
      minimumNotice: `${form.minimumNoticeValue} ${UNIT_LETTER[form.minimumNoticeUnit]}`,
      quorPreferences: {
        autodetectSchedulingIntent: form.autoDetectIntent,
        numberOfSlots: Number(form.timeSlotsToSuggest),
        notifyBooked: typeof prefs.notifyBooked === "boolean" ? prefs.notifyBooked : false,
        defaultDuration: `${form.defaultDurationMinutes} m`,
      },
    },
  };
}
