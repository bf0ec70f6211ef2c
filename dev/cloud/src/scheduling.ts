// Booking types, teams, free slots and bookings of a project, and its weekly schedule. A booked
// slot becomes an upcoming meeting and is no longer free.

import type { Json } from "./world.js";
import type { Answer } from "./routes.js";
import { addMeeting, type MeetingContext } from "./meetings.js";

interface State {
  types: Json[];
  booked: Set<string>;
}
const byProject = new WeakMap<Json, State>();
let nextTypeId = 500;

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);
const bad = (message: string): Answer => ({ status: 400, body: { errors: [{ message }] } });

function stateOf(project: Json, org: { name: string }, ctx: MeetingContext): State {
  let s = byProject.get(project);
  if (!s) {
    const base = { orgName: org.name, projectName: String(project.name), projectId: String(project.id), isVisible: true, location: "GOOGLE_MEET", bookingWindowDuration: "30 d", bookingWindowMinNotice: "1 h", domain: "" };
    const slug = ctx.me.email.split("@")[0]!.toLowerCase();
    s = {
      booked: new Set(),
      types: ctx.seed
        ? [
            { ...base, id: String(++nextTypeId), title: "Discovery Call", slug, typeName: "discovery-call", duration: "30 m", meetingType: "INDIVIDUAL", quorCodewords: { triggerWords: ["discovery"], confirm: true } },
            { ...base, id: String(++nextTypeId), title: "Team Demo", slug, typeName: "team-demo", duration: "60 m", meetingType: "ROUND_ROBIN", teamId: "7", isVisible: false, quorCodewords: { triggerWords: [], confirm: false }, meetingHours: { MONDAY: [{ startTime: "10:00", endTime: "12:00" }], TUESDAY: [], WEDNESDAY: [], THURSDAY: [], FRIDAY: [], SATURDAY: [], SUNDAY: [] } },
          ]
        : [],
    };
    for (let i = 1; i <= (ctx.longLists ?? 0); i++)
      s.types.push({ ...base, id: String(++nextTypeId), title: `Booking type ${i}`, slug, typeName: `type-${i}`, duration: "30 m", meetingType: "INDIVIDUAL", quorCodewords: { triggerWords: [], confirm: false } });
    byProject.set(project, s);
  }
  return s;
}

function wallClock(instant: number, timeZone: string): number {
  const parts = new Intl.DateTimeFormat("en-US", { timeZone, hourCycle: "h23", year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit", second: "2-digit" }).formatToParts(new Date(instant));
  const get = (t: string) => Number(parts.find((p) => p.type === t)?.value);
  return Date.UTC(get("year"), get("month") - 1, get("day"), get("hour"), get("minute"), get("second"));
}
const zoneOr = (tz: unknown) => {
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: String(tz) });
    return String(tz);
  } catch {
    return "UTC";
  }
};

// The instant of a wall-clock time of a day in a zone.
function instantOf(day: string, hour: number, minute: number, timeZone: string): number {
  const [y, m, d] = day.split("-").map(Number) as [number, number, number];
  const guess = Date.UTC(y, m - 1, d, hour, minute);
  return guess - (wallClock(guess, timeZone) - guess);
}

const SLOT_TIMES = ["9:00", "9:30", "10:00", "10:30", "11:00", "11:30", "1:00", "1:30", "2:00", "2:30", "3:00", "3:30", "4:00"];
const periodOf = (t: string) => (Number(t.split(":")[0]) >= 9 && Number(t.split(":")[0]) <= 11 ? "AM" : "PM");
const hour24 = (t: string, period: string) => (Number(t.split(":")[0]) % 12) + (period === "PM" ? 12 : 0);

function slots(state: State, timezone: string, durationMinutes: number): Json {
  const zone = zoneOr(timezone);
  const out: Json = {};
  const today = new Date(wallClock(Date.now(), zone));
  for (let i = 0; i < 21; i++) {
    const d = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), today.getUTCDate() + i));
    const day = d.toISOString().slice(0, 10);
    const weekday = d.getUTCDay();
    const step = durationMinutes > 30 ? 2 : 1;
    out[day] = SLOT_TIMES.filter((_, k) => k % step === 0).map((time, k) => {
      const period = periodOf(time);
      const at = instantOf(day, hour24(time, period), Number(time.split(":")[1]), zone);
      const available = weekday !== 0 && weekday !== 6 && at > Date.now() + 3600_000 && !state.booked.has(`${day} ${time} ${period}`) && (i + k) % 5 !== 3;
      return { time, period, available };
    });
  }
  return { timezone: zone, slots: out };
}

const minutesOf = (v: unknown) => {
  const m = /^\s*(\d+)/.exec(String(v ?? ""));
  return m ? Number(m[1]) : 30;
};

export function schedulingRoute(project: Json, org: { name: string }, method: string, rest: string[], body: unknown, ctx: MeetingContext): Answer | null {
  const state = stateOf(project, org, ctx);
  const [a, b] = rest;
  if (a === "meeting-types") {
    if (rest.length === 1 && method === "GET") return { status: 200, body: { _embedded: { meetingTypes: state.types } } };
    if (rest.length === 1 && method === "POST") {
      if (!isObject(body) || typeof body.title !== "string" || body.title.trim() === "") return bad("title is required");
      const t = { orgName: org.name, projectName: String(project.name), projectId: String(project.id), ...body, id: String(++nextTypeId) };
      state.types.push(t);
      return { status: 201, body: t };
    }
    const i = state.types.findIndex((t) => t.id === b);
    if (rest.length === 2) {
      if (i < 0) return { status: 404, body: { errors: [{ message: "Meeting type not found" }] } };
      if (method === "GET") return { status: 200, body: state.types[i] };
      if (method === "PUT") {
        if (!isObject(body)) return bad("A meeting type is an object");
        state.types[i] = { ...state.types[i], ...body, id: b };
        return { status: 200, body: state.types[i] };
      }
      if (method === "DELETE") {
        state.types.splice(i, 1);
        return { status: 204 };
      }
    }
  }
  if (a === "teams" && rest.length === 1 && method === "GET") return { status: 200, body: { _embedded: { teams: [{ id: 7, title: "Sales" }, { id: 9, title: "Customer success" }] } } };
  if (a === "availability" && rest.length === 1 && method === "POST") {
    const b2 = isObject(body) ? body : {};
    const type = isObject(b2.meetingType) ? b2.meetingType : {};
    return { status: 200, body: slots(state, String(b2.timezone ?? "UTC"), minutesOf(type.duration)) };
  }
  if (a === "booking" && rest.length === 1 && method === "POST") {
    if (!isObject(body) || typeof body.day !== "string" || !isObject(body.slot) || typeof body.slot.time !== "string") return bad("day and slot are required");
    const zone = zoneOr(body.timezone);
    const period = body.slot.period === "AM" || body.slot.period === "PM" ? body.slot.period : "AM";
    const key = `${body.day} ${body.slot.time} ${period}`;
    const free = (slots(state, zone, 30).slots as Json)[body.day];
    const wanted = body.slot.time;
    const slot = Array.isArray(free) ? free.find((s: Json) => s.time === wanted && s.period === period) : undefined;
    if (!slot || !(slot as Json).available || state.booked.has(key)) return { status: 409, body: { errors: [{ message: "That time is no longer available" }] } };
    state.booked.add(key);
    const type = isObject(body.meetingType) ? body.meetingType : {};
    const start = instantOf(body.day, hour24(wanted, period), Number(wanted.split(":")[1] ?? 0), zone);
    const id = `m-booked-${state.booked.size}-${body.day}`;
    const emails = Array.isArray(body.emails) ? body.emails.filter((e): e is string => typeof e === "string") : [];
    addMeeting(project, {
      id,
      title: typeof type.title === "string" && type.title !== "" ? type.title : "Meeting",
      status: "scheduled",
      startTime: start,
      endTime: start + minutesOf(type.duration) * 60_000,
      meetingUrl: "https://meet.google.com/boo-king-new",
      participants: emails,
      createdBy: { name: ctx.me.name, value: ctx.me.personId },
      createdAt: Date.now(),
      notes: [],
    }, ctx);
    return { status: 200, body: { meetingId: id, startTime: start } };
  }
  if (a === "schedule" && rest.length === 1 && method === "GET") {
    return {
      status: 200,
      body: {
        timezone: "UTC",
        schedule: {
          weeklyHours: { MONDAY: [{ startTime: "09:00", endTime: "17:00" }], TUESDAY: [{ startTime: "09:00", endTime: "17:00" }], WEDNESDAY: [{ startTime: "09:00", endTime: "17:00" }], THURSDAY: [{ startTime: "09:00", endTime: "17:00" }], FRIDAY: [{ startTime: "09:00", endTime: "15:00" }], SATURDAY: [], SUNDAY: [] },
          holidays: [],
          overwrites: [],
        },
        beforeEvent: "10 m",
        afterEvent: "5 m",
        maximumMeetingsPerDay: 6,
      },
    };
  }
  return null;
}
