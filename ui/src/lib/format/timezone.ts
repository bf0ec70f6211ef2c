export function systemTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

export function organizationTimeZone(profile: { lastOrg?: { timezoneId?: string | null } | null } | null | undefined): string {
  return profile?.lastOrg?.timezoneId || systemTimeZone();
}

function wallClock(instant: Date, timeZone: string): number {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone,
    hourCycle: "h23",
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
  }).formatToParts(instant);
  const get = (type: string) => Number(parts.find((p) => p.type === type)?.value);
  return Date.UTC(get("year"), get("month") - 1, get("day"), get("hour"), get("minute"), get("second"));
}

// A Date whose local reading is that zone's wall clock, for pickers and "today" checks.
export function nowInTimeZone(timeZone: string | null | undefined, now: Date = new Date()): Date {
  if (!timeZone) return new Date(now.getTime());
  try {
    return new Date(now.getTime() + wallClock(now, timeZone) - wallClock(now, "UTC"));
  } catch {
    return new Date(now.getTime());
  }
}
