// The meeting record as the screens read it. The cloud sends most attributes bare or as {value};
// every reader takes `value` when there is one.

import { toTitleCase } from "../../lib/format";
import { isObject } from "../../lib/isObject";

export type NoteType = "note" | "star" | "good" | "bad";
export interface MeetingNote {
  type: NoteType;
  start: number;
  text: string;
}

export interface Participant {
  name: string | null;
  email: string;
}

export interface Utterance {
  name: string;
  start: number;
  end: number;
  words: string;
  source: string;
  channel: number | null;
  speaker_id: string | null;
}

export type Transcript = { kind: "structured"; participants: string[]; utterances: Utterance[] } | { kind: "text"; text: string };

export interface SummaryElement {
  start: number;
  content: string;
  subContent: SummaryElement[];
}
export interface SummarySection {
  title: string;
  description: string;
  elements: SummaryElement[];
}
export interface GeneralSummary {
  sections: { title: string; description: string }[];
  value: Record<string, string>;
}
export interface SummaryStructured {
  summaryValue?: Record<string, SummarySection[]>;
  summaries?: { general: GeneralSummary };
}

export interface PrepAccount {
  name: string;
  domain: string;
  deals: Record<string, unknown>[];
  tasks: Record<string, unknown>[];
  activity: Record<string, unknown>[];
}

export interface MeetingRecord {
  id: string;
  title: string;
  description: string | null;
  location: string | null;
  status: string;
  rawStatus: string;
  statusDisplay: string;
  createdBy: { name: string; value: string } | null;
  startTime: string | null;
  endTime: string | null;
  canceledAt: string | null;
  updatedAt: string | null;
  createdAt: string | null;
  scheduledAt: string | null;
  duration: number | null;
  visibility: string | null;
  meetingUrl: string | null;
  platform: "zoom" | "google_meet";
  participants: Participant[];
  recordingUrl: string | null;
  transcript: Transcript | null;
  summary: string | null;
  summaryStructured: SummaryStructured | null;
  notes: MeetingNote[];
  prep: { accounts: Record<string, PrepAccount> } | null;
}

type Raw = Record<string, unknown>;

// The attribute's own value: `value` of a {value} wrapper, else the thing itself.
export function attr(record: Raw, name: string): unknown {
  const v = record[name];
  return isObject(v) && "value" in v ? v.value : v;
}

const text = (v: unknown): string | null => (typeof v === "string" ? v : typeof v === "number" && Number.isFinite(v) ? String(v) : null);
const num = (v: unknown): number | null => {
  const n = typeof v === "number" ? v : typeof v === "string" && v.trim() !== "" ? Number(v) : NaN;
  return Number.isFinite(n) ? n : null;
};

export function normaliseStatus(raw: unknown): string {
  const s = typeof raw === "string" ? raw : "";
  if (s === "") return "recorded";
  if (s === "ongoing" || s === "live") return "live";
  if (s === "scheduled" || s === "upcoming") return "upcoming";
  return s;
}

// Words split at "_", blanks, "-" and lower-to-upper changes, each capitalised, joined by blanks.
export const statusDisplay = (raw: string): string => toTitleCase(raw);

const ZOOM_HOST = "zoom.us";
export const platformOf = (url: string | null): "zoom" | "google_meet" => (url !== null && url.includes(ZOOM_HOST) ? "zoom" : "google_meet");

export function readParticipants(v: unknown): Participant[] {
  if (!Array.isArray(v)) return [];
  return v.flatMap((p): Participant[] => {
    if (typeof p === "string") return [{ name: null, email: p }];
    if (!isObject(p)) return [];
    return [{ name: text(p.name), email: text(p.email) ?? "" }];
  });
}

const SPEAKER_ID = /^(mic|loop):\d+$/;
export function speakerIdOf(u: Raw, position: number): string | null {
  if (u.source === "microphone") return "mic:0";
  const id = u.speaker_id;
  if (typeof id === "string" && SPEAKER_ID.test(id)) return id;
  if (typeof id === "string" && /^\d+$/.test(id)) return `loop:${Number(id)}`;
  if (typeof id === "number" && Number.isFinite(id)) return `loop:${id}`;
  return position >= 0 ? `loop:${position}` : null;
}

export function readTranscript(v: unknown): Transcript | null {
  if (isObject(v) && Array.isArray(v.utterances)) {
    const raw = v.utterances.filter(isObject);
    const given = Array.isArray(v.participants) ? v.participants.filter((p): p is string => typeof p === "string") : [];
    const participants = given.length > 0 ? given : [...new Set(raw.map((u) => text(u.name) ?? "").filter((n) => n !== ""))];
    const utterances = raw.map((u) => {
      const name = text(u.name) ?? "";
      return {
        name,
        start: num(u.start) ?? 0,
        end: num(u.end) ?? 0,
        words: text(u.words) ?? "",
        source: text(u.source) ?? "",
        channel: num(u.channel),
        speaker_id: speakerIdOf(u, participants.indexOf(name)),
      };
    });
    return { kind: "structured", participants, utterances };
  }
  if (typeof v === "string" && v.trim() !== "") return { kind: "text", text: v };
  return null;
}

const NOTE_TYPES: readonly string[] = ["note", "star", "good", "bad"];
export function readNotes(v: unknown): MeetingNote[] {
  if (typeof v === "string") return v.trim() === "" ? [] : [{ type: "note", start: 0, text: v }];
  if (!Array.isArray(v)) return [];
  return v.flatMap((n): MeetingNote[] => {
    if (typeof n === "string") return [{ type: "note", start: 0, text: n }];
    if (!isObject(n)) return [];
    const type = (NOTE_TYPES.includes(n.type as string) ? n.type : "note") as NoteType;
    return [{ type, start: num(n.start) ?? 0, text: text(n.text) ?? "" }];
  });
}

// Sub-contents below this many levels are left out: the screen shows two, and a summary nested
// thousands deep would otherwise overflow the stack of every walk over it.
export const MAX_SUMMARY_DEPTH = 8;

function readElement(e: Raw, depth: number): SummaryElement {
  const sub = depth < MAX_SUMMARY_DEPTH && Array.isArray(e.subContent) ? e.subContent.filter(isObject).map((x) => readElement(x, depth + 1)) : [];
  return { start: num(e.start) ?? 0, content: text(e.content) ?? "", subContent: sub };
}

function readSection(s: Raw): SummarySection {
  const elements = (Array.isArray(s.elements) ? s.elements.filter(isObject).map((e) => readElement(e, 1)) : []).sort((a, b) => a.start - b.start);
  return { title: text(s.title) ?? "", description: text(s.description) ?? "", elements };
}

// The three forms a summary comes in: sections per category, general sections with HTML values,
// or plain text.
export function readSummary(v: unknown): { summary: string | null; summaryStructured: SummaryStructured | null } {
  if (isObject(v)) {
    const general = isObject(v.summaries) ? v.summaries.general : undefined;
    if (isObject(general)) {
      const sections = Array.isArray(general.sections)
        ? general.sections.filter(isObject).map((s) => ({ title: text(s.title) ?? "", description: text(s.description) ?? "" }))
        : [];
      const value: Record<string, string> = {};
      if (isObject(general.value)) for (const [k, html] of Object.entries(general.value)) if (typeof html === "string") value[k] = html;
      return { summary: null, summaryStructured: { summaries: { general: { sections, value } } } };
    }
    const values = Object.values(v);
    if (values.length > 0 && values.every(Array.isArray)) {
      const summaryValue: Record<string, SummarySection[]> = {};
      for (const [k, list] of Object.entries(v)) summaryValue[k] = (list as unknown[]).filter(isObject).map(readSection);
      return { summary: null, summaryStructured: { summaryValue } };
    }
    return { summary: values.length > 0 ? jsonText(v) : null, summaryStructured: null };
  }
  if (typeof v === "string" && v.trim() !== "") return { summary: v, summaryStructured: null };
  return { summary: null, summaryStructured: null };
}

// An engine may refuse to write a value nested too deep; such a summary reads as none.
function jsonText(v: unknown): string | null {
  try {
    return JSON.stringify(v);
  } catch {
    return null;
  }
}

function readPrep(v: unknown): MeetingRecord["prep"] {
  if (!isObject(v)) return null;
  const accounts: Record<string, PrepAccount> = {};
  if (isObject(v.accounts)) {
    for (const [id, a] of Object.entries(v.accounts)) {
      if (!isObject(a)) continue;
      const list = (x: unknown) => (Array.isArray(x) ? x.filter(isObject) : []);
      accounts[id] = { name: text(a.name) ?? "", domain: text(a.domain) ?? "", deals: list(a.deals), tasks: list(a.tasks), activity: list(a.activity) };
    }
  }
  return { accounts };
}

// The creator is a person {name, value} (value: the person's id), not an attribute wrapper to
// unwrap: reading it through `attr` took the id for the name. It may come wrapped all the same.
function readCreatedBy(v: unknown): MeetingRecord["createdBy"] {
  // A loop, not a call per wrapper: wrappers nested without end read as no creator.
  for (let i = 0; isObject(v) && isObject(v.value); i++) {
    if (i >= MAX_SUMMARY_DEPTH) return null;
    v = v.value;
  }
  if (isObject(v)) return { name: text(v.name) ?? "", value: text(v.value) ?? "" };
  if (typeof v === "string" && v !== "") return { name: v, value: v };
  return null;
}

// Epoch milliseconds as text.
const timeText = (v: unknown): string | null => {
  if (typeof v === "number" && Number.isFinite(v)) return String(v);
  if (typeof v === "string" && v !== "") {
    if (/^\d+$/.test(v)) return v;
    const t = Date.parse(v);
    return Number.isFinite(t) ? String(t) : null;
  }
  return null;
};

export function readMeeting(raw: Raw): MeetingRecord {
  const rawStatus = text(attr(raw, "status")) ?? "";
  const meetingUrl = text(attr(raw, "meetingUrl"));
  const startTime = timeText(attr(raw, "startTime"));
  const summary = readSummary(attr(raw, "summary"));
  return {
    id: text(attr(raw, "id")) ?? "",
    title: text(attr(raw, "title")) ?? "",
    description: text(attr(raw, "description")),
    location: text(attr(raw, "location")),
    status: normaliseStatus(rawStatus),
    rawStatus,
    statusDisplay: statusDisplay(rawStatus || "recorded"),
    createdBy: readCreatedBy(raw.createdBy),
    startTime,
    endTime: timeText(attr(raw, "endTime")),
    canceledAt: timeText(attr(raw, "canceledAt")),
    updatedAt: timeText(attr(raw, "updatedAt")),
    createdAt: timeText(attr(raw, "createdAt")),
    scheduledAt: startTime,
    duration: num(attr(raw, "duration")),
    visibility: text(attr(raw, "visibility")),
    meetingUrl: meetingUrl === "" ? null : meetingUrl,
    platform: platformOf(meetingUrl),
    participants: readParticipants(attr(raw, "participants")),
    recordingUrl: text(attr(raw, "recordingUrl")) || null,
    transcript: readTranscript(attr(raw, "transcript")),
    summary: summary.summary,
    summaryStructured: summary.summaryStructured,
    notes: readNotes(attr(raw, "notes")),
    prep: readPrep(attr(raw, "prep")),
  };
}

// Each answer object is read once.
const cache = new WeakMap<object, MeetingRecord>();
export function readMeetingCached(raw: Raw): MeetingRecord {
  let m = cache.get(raw);
  if (!m) cache.set(raw, (m = readMeeting(raw)));
  return m;
}

export type Channel = "phone" | "text" | "audio" | "video";
const PHONE_WORDS = ["phone", "call", "dial", "voip", "pstn"];
const TEXT_WORDS = ["note", "notes", "memo", "text", "transcript"];
const AUDIO_WORDS = ["audio", "voice", "recording"];

const hasWord = (haystack: string, words: string[]) =>
  haystack
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .some((w) => words.includes(w));

export function channelOf(m: Pick<MeetingRecord, "meetingUrl" | "title" | "description" | "location" | "status">): Channel {
  const haystack = [m.title, m.description ?? "", m.location ?? ""].join(" ");
  if (m.meetingUrl?.startsWith("tel:") || hasWord(haystack, PHONE_WORDS)) return "phone";
  if (hasWord(haystack, TEXT_WORDS)) return "text";
  if (hasWord(haystack, AUDIO_WORDS) || (!m.meetingUrl && m.status === "recorded")) return "audio";
  return "video";
}

export type StatusTone =
  | "live"
  | "in_progress"
  | "upcoming"
  | "scheduled"
  | "recorded"
  | "completed"
  | "recording"
  | "canceled"
  | "skipped"
  | "unknown";

const TONES: Record<string, StatusTone> = {
  live: "live",
  ongoing: "in_progress",
  in_progress: "in_progress",
  started: "in_progress",
  running: "in_progress",
  upcoming: "upcoming",
  pending: "upcoming",
  scheduled: "scheduled",
  recorded: "recorded",
  completed: "completed",
  complete: "completed",
  recording: "recording",
  processing: "recording",
  canceled: "canceled",
  cancelled: "canceled",
  skipped: "skipped",
};

// The tone of a row's badge; its label is the tone's text, or the readable raw status.
export function statusTone(raw: string): StatusTone {
  const key = raw.trim().toLowerCase().replace(/[\s-]+/g, "_");
  return TONES[key] ?? "unknown";
}
