import { MISSING, dateFormatter, regional } from "./regional";

export type DateInput = string | number | Date | null | undefined;

const isDayText = (value: string) => value.length === 10 && value.split("-").length === 3;

// Day texts ("2024-03-09") are local midnight, not the UTC midnight the platform would read.
export function parseDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === "") return null;
  if (value instanceof Date) return new Date(value.getTime());
  if (typeof value === "string" && isDayText(value)) {
    const [y, m, d] = value.split("-").map(Number);
    return new Date(y, m - 1, d);
  }
  if (typeof value === "number" && value < 1e12) return new Date(value * 1000);
  return new Date(value);
}

export function isValidDate(value: DateInput): boolean {
  const d = parseDate(value);
  return d !== null && !Number.isNaN(d.getTime());
}

function dateLocale(): string {
  const r = regional();
  if (r.locale) return r.locale;
  if (r.dateFormat === "DD/MM/YYYY") return "en-GB";
  if (r.dateFormat === "YYYY-MM-DD") return "sv-SE";
  return "en-US";
}

export interface DateFieldsWanted {
  year?: boolean;
  weekday?: boolean;
}

function defaultFields(dateFormat: string | undefined, wanted: DateFieldsWanted): Intl.DateTimeFormatOptions {
  const extra: Intl.DateTimeFormatOptions = {
    ...(wanted.year ? { year: "numeric" } : {}),
    ...(wanted.weekday ? { weekday: "short" } : {}),
  };
  if (dateFormat === "DD/MM/YYYY") return { day: "numeric", month: "short", ...extra };
  if (dateFormat === "YYYY-MM-DD") return { ...extra, month: "short", day: "numeric" };
  return { month: "short", day: "numeric", ...extra };
}

// A caller passes its own fields, or says which optional ones it wants on top of the defaults.
export function formatDate(value: DateInput, fields: Intl.DateTimeFormatOptions | DateFieldsWanted = {}): string {
  const d = parseDate(value);
  if (!d || Number.isNaN(d.getTime())) return MISSING;
  const own = "month" in fields || "day" in fields || "hour" in fields || "minute" in fields;
  const r = regional();
  const options = own ? (fields as Intl.DateTimeFormatOptions) : defaultFields(r.dateFormat, fields as DateFieldsWanted);
  return dateFormatter(dateLocale(), options).format(d);
}

// A day label: a calendar day ("2026-03-04") is that day wherever the reader is, so only a moment
// in time is moved into the given zone. Reading a day as local midnight and then formatting it
// in a zone west of the machine's would name the day before.
export function formatDayLabel(value: DateInput, timeZone?: string): string {
  const fields: Intl.DateTimeFormatOptions = { day: "numeric", month: "short", year: "numeric" };
  if (typeof value === "string" && isDayText(value)) {
    const [y, m, d] = value.split("-").map(Number);
    return formatDate(new Date(Date.UTC(y, m - 1, d)), { ...fields, timeZone: "UTC" });
  }
  return formatDate(value, timeZone ? { ...fields, timeZone } : fields);
}

export function formatShortDateWithYear(value: string | number | Date | null | undefined): string {
  if (value === null || value === undefined || value === "") return "";
  try {
    const d = parseDate(value)!;
    return dateFormatter(dateLocale(), { month: "short", day: "numeric", year: "numeric" }).format(d);
  } catch {
    return String(value);
  }
}

export function formatTime(value: DateInput): string {
  const d = parseDate(value);
  if (!d || Number.isNaN(d.getTime())) return "";
  const r = regional();
  return dateFormatter(r.locale || "en-US", {
    hour: "2-digit",
    minute: "2-digit",
    hour12: r.timeFormat === "12h",
  }).format(d);
}

export function timestampValue(value: string | number | null | undefined): number {
  if (value === null || value === undefined || value === "") return 0;
  if (typeof value === "number") return value;
  if (/^\d+$/.test(value)) return Number(value);
  const t = new Date(value).getTime();
  return Number.isNaN(t) ? 0 : t;
}

const isoDay = (d: Date) => d.toISOString().slice(0, 10);

export function todayIso(now: Date = new Date()): string {
  return isoDay(now);
}

export function daysAgoIso(days: number, now: Date = new Date()): string {
  return isoDay(new Date(now.getTime() - days * 86_400_000));
}

export function deadlineIn(seconds: number, now: Date = new Date()): string {
  return new Date(now.getTime() + seconds * 1000 + 999).toISOString();
}

export type RelativeUnit = "yr" | "mo" | "wk" | "d" | "h" | "m";
const UNITS: [RelativeUnit, number][] = [
  ["yr", 31_536_000],
  ["mo", 2_592_000],
  ["wk", 604_800],
  ["d", 86_400],
  ["h", 3600],
  ["m", 60],
];

export function relativeTime(value: DateInput, now: number = Date.now()): { unit: RelativeUnit; count: number } | null {
  const d = parseDate(value);
  if (!d || Number.isNaN(d.getTime())) return null;
  const seconds = (now - d.getTime()) / 1000;
  if (seconds < 30) return null;
  for (const [unit, size] of UNITS) {
    const count = Math.floor(seconds / size);
    if (count >= 1) return { unit, count };
  }
  return null;
}

// The words of a relative time are the interface language's: the page installs them once
// (`configureRelativeWords`); these are the en-US ones, for code that runs without a page.
export type RelativeWords = (r: { unit: RelativeUnit; count: number } | null) => string;
const ENGLISH_WORDS: RelativeWords = (r) => (r ? `${r.count}${r.unit} ago` : "just now");
let words: RelativeWords = ENGLISH_WORDS;

export function configureRelativeWords(w: RelativeWords | undefined): void {
  words = w ?? ENGLISH_WORDS;
}

export function formatRelativeTime(value: DateInput, now: number = Date.now()): string {
  return words(relativeTime(value, now));
}

// "Last seen" comes as text: a time stamp (ISO or epoch) reads as a relative time, anything else
// ("2 days ago", "Yesterday") is the cloud's own wording and shows as given.
export function formatLastSeen(text: string, now: number = Date.now()): string {
  const t = text.trim();
  const stamp = /^\d{10,13}$/.test(t) ? Number(t) : /^\d{4}-\d{2}-\d{2}T/.test(t) ? t : null;
  return stamp !== null && isValidDate(stamp) ? formatRelativeTime(stamp, now) : text;
}

const two = (n: number) => String(n).padStart(2, "0");

export function formatDuration(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const rest = s % 60;
  return h > 0 ? `${h}:${two(m)}:${two(rest)}` : `${two(m)}:${two(rest)}`;
}

export function formatDurationMs(ms: number): string {
  return formatDuration(Math.floor(ms / 1000));
}
