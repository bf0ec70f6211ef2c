// A project's meetings: the list with its filters, search and pages, one meeting, attribute
// writes, deletion, the note-taker, speaker renames, and the meeting a batch upload or a booking
// makes. Each project is seeded the first time it is asked for (unless the account said not to).

import type { Json } from "./world.js";
import type { Answer } from "./routes.js";
import { seedMeetings } from "./meetingSeed.js";
import { longMeeting, type LongMeeting } from "./longMeeting.js";

export interface MeetingContext {
  me: { personId: string; name: string; email: string };
  // Where the seeded recordings are served: the stand-in itself, as the request named it.
  contentOrigin: string;
  // False for an account made without meetings.
  seed: boolean;
  // A long meeting to add to the seeded ones.
  long?: LongMeeting | null;
  // That many more booking types (world.ts).
  longLists?: number | null;
}

// Per project (each user's account has projects of its own).
const byProject = new WeakMap<Json, Map<string, Json>>();

export function meetingsOf(project: Json, ctx?: MeetingContext): Map<string, Json> {
  let all = byProject.get(project);
  if (!all) {
    all = new Map();
    if (ctx?.seed) for (const m of seedMeetings(ctx.me, ctx.contentOrigin)) all.set(String(m.id), m);
    if (ctx?.long) all.set("m-long", longMeeting(ctx.long, Date.now()));
    byProject.set(project, all);
  }
  return all;
}

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);
const bad = (message: string): Answer => ({ status: 400, body: { errors: [{ message }] } });
const value = (m: Json, name: string): unknown => (isObject(m[name]) && "value" in (m[name] as Json) ? (m[name] as Json).value : m[name]);

// The meeting a batch upload made, so that the writes the page makes to it afterwards find it.
export function recordUploadedMeeting(project: Json, id: string, title: string, extra: Json = {}): void {
  const now = Date.now();
  meetingsOf(project).set(id, { id, title, notes: [], status: "completed", startTime: now, createdAt: now, updatedAt: now, participants: [], ...extra });
}

export function addMeeting(project: Json, meeting: Json, ctx?: MeetingContext): void {
  meetingsOf(project, ctx).set(String(meeting.id), meeting);
}

const STATUS_GROUPS: Record<string, string[]> = {
  live: ["live", "ongoing"],
  upcoming: ["upcoming", "scheduled"],
  recorded: ["recorded", "completed", "processing", ""],
};

// The list's filter language: $and, $or and a field with $before, $since or $eq.
function matches(m: Json, filter: unknown): boolean {
  if (!isObject(filter)) return true;
  if (Array.isArray(filter.$and)) return filter.$and.every((f) => matches(m, f));
  if (Array.isArray(filter.$or)) return filter.$or.some((f) => matches(m, f));
  return Object.entries(filter).every(([field, cond]) => {
    const v = value(m, field);
    if (field === "status" && typeof cond === "string") return (STATUS_GROUPS[cond] ?? [cond]).includes(typeof v === "string" ? v : "");
    if (!isObject(cond)) return true;
    if ("$eq" in cond) return cond.$eq === null ? v === null || v === undefined : v === cond.$eq;
    const n = Number(v);
    if ("$before" in cond) return v !== null && v !== undefined && n < Number(cond.$before);
    if ("$since" in cond) return v !== null && v !== undefined && n >= Number(cond.$since);
    return true;
  });
}

function listMeetings(all: Json[], body: Json, me: string): Answer {
  let found = all.filter((m) => matches(m, body.filter));
  const owner = (m: Json) => (isObject(m.createdBy) ? m.createdBy.value : m.createdBy);
  if (body.ownership === "OWNED") found = found.filter((m) => owner(m) === me);
  if (body.ownership === "SHARED") found = found.filter((m) => owner(m) !== me);
  const term = typeof body.searchTerm === "string" ? body.searchTerm.trim().toLowerCase() : "";
  if (term) found = found.filter((m) => [value(m, "title"), value(m, "description")].some((t) => typeof t === "string" && t.toLowerCase().includes(term)));
  const by = typeof body.by === "string" ? body.by : "startTime";
  const dir = body.sort === "asc" ? 1 : -1;
  found.sort((a, b) => (Number(value(a, by) ?? 0) - Number(value(b, by) ?? 0)) * dir);
  const perPage = Math.max(1, Math.min(200, Number(body.perPage ?? 50) || 50));
  const page = Math.max(1, Number(body.pageNumber ?? 1) || 1);
  const attributes = Array.isArray(body.attributes) ? body.attributes.filter((a): a is string => typeof a === "string") : null;
  const shown = found.slice((page - 1) * perPage, page * perPage).map((m) => (attributes ? Object.fromEntries([["id", m.id], ...attributes.filter((a) => a in m).map((a) => [a, m[a]])]) : m));
  return { status: 200, body: { meetings: shown, total: found.length, pageNumber: page, perPage } };
}

const ATTRIBUTES = ["id", "title", "description", "location", "startTime", "endTime", "status", "canceledAt", "meetingUrl", "participants", "recurrence", "updatedAt", "createdAt", "createdBy", "visibility"];

// `rest` is what follows /v1/<org>/projects/<project>/.
export function meetingRoute(project: Json, method: string, rest: string[], body: unknown, query: URLSearchParams, ctx: MeetingContext): Answer | null {
  if (rest[0] !== "meetings") return null;
  const meetings = meetingsOf(project, ctx);
  const [, b, c, d] = rest;
  if (rest.length === 1 && method === "DELETE") {
    const ids = query.getAll("ids[]");
    if (ids.length === 0) return bad("No meetings selected");
    const missing = ids.filter((id) => !meetings.has(id));
    if (missing.length > 0) return { status: 404, body: { errors: [{ message: `No such meeting: ${missing.join(", ")}` }] } };
    for (const id of ids) meetings.delete(id);
    return { status: 200, body: { deleted: ids } };
  }
  if (b === "list" && rest.length === 2 && method === "POST") return listMeetings([...meetings.values()], isObject(body) ? body : {}, ctx.me.personId);
  if (b === "attributes" && rest.length === 2 && method === "GET") return { status: 200, body: { attributes: ATTRIBUTES } };
  if (b === "join" && rest.length === 2 && method === "POST") {
    if (!isObject(body) || typeof body.meeting_url !== "string" || body.meeting_url === "") return bad("meeting_url is required");
    const id = `m-notetaker-${meetings.size + 1}`;
    const now = Date.now();
    meetings.set(id, {
      id,
      title: typeof body.meeting_name === "string" && body.meeting_name !== "" ? body.meeting_name : "Notetaker meeting",
      status: "ongoing",
      startTime: now,
      endTime: null,
      meetingUrl: body.meeting_url,
      language: body.language,
      participants: [],
      createdBy: { name: ctx.me.name, value: ctx.me.personId },
      createdAt: now,
      notes: [],
    });
    return { status: 200, body: { meeting_id: id, status: "joining" } };
  }
  if (b === undefined) return null;
  const meeting = meetings.get(b);
  if (rest.length === 2) {
    if (method === "GET") return meeting ? { status: 200, body: { meeting } } : { status: 404, body: { errors: [{ message: "Meeting not found" }] } };
    if (method === "PUT") {
      if (!isObject(body) || !isObject(body.attributesValues)) return bad("attributesValues is required");
      const changed = { ...(meeting ?? { id: b, title: "", notes: [] }), ...body.attributesValues, id: b, updatedAt: Date.now() };
      meetings.set(b, changed);
      return { status: 200, body: { meeting: changed } };
    }
  }
  if (c === "transcript" && d === "relabel" && rest.length === 4 && method === "POST") {
    if (!meeting) return { status: 404, body: { errors: [{ message: "Meeting not found" }] } };
    if (!isObject(body) || !isObject(body.nameMap)) return bad("nameMap is required");
    const map = body.nameMap as Record<string, unknown>;
    const rename = (n: unknown) => (typeof n === "string" && typeof map[n] === "string" ? (map[n] as string) : n);
    const t = meeting.transcript;
    if (isObject(t)) {
      meeting.transcript = {
        ...t,
        participants: Array.isArray(t.participants) ? t.participants.map(rename) : t.participants,
        utterances: Array.isArray(t.utterances) ? t.utterances.map((u) => (isObject(u) ? { ...u, name: rename(u.name) } : u)) : t.utterances,
      };
    }
    return { status: 200, body: { meeting } };
  }
  return null;
}
