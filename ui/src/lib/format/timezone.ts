// The machine's zone; "UTC" where the platform names none.
export function systemTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
}

// Whether the platform knows the zone; a name it refuses would throw out of every formatter given it.
const knownZones = new Map<string, boolean>();
export function isKnownTimeZone(zone: unknown): zone is string {
  if (typeof zone !== "string" || zone === "") return false;
  let known = knownZones.get(zone);
  if (known === undefined) {
    try {
      new Intl.DateTimeFormat("en-US", { timeZone: zone });
      known = true;
    } catch {
      known = false;
    }
    if (knownZones.size < 64) knownZones.set(zone, known);
  }
  return known;
}

// The organization's zone; one that is missing or that the platform does not know reads as absent.
export function organizationTimeZone(profile: { lastOrg?: { timezoneId?: unknown } | null } | null | undefined): string {
  const zone = profile?.lastOrg?.timezoneId;
  return isKnownTimeZone(zone) ? zone : systemTimeZone();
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
