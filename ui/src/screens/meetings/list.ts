// The meeting list's request, paging and shaping, and the live and upcoming summaries' bodies.

import { cloudList, cloudRecords, cloudTotal } from "../../api/cloudList";
import { formatDate } from "../../lib/format";
import { channelOf, readMeetingCached, type Channel, type MeetingRecord } from "./record";

export type ListScope = "all" | "my" | "team";
export type StatusFilter = "live" | "upcoming" | "recorded";
export type ListFilter = "all" | StatusFilter | Channel;

export const STATUS_FILTERS: readonly StatusFilter[] = ["live", "upcoming", "recorded"];
export const CHANNEL_FILTERS: readonly Channel[] = ["audio", "video", "phone", "text"];
export const FILTERS: readonly ListFilter[] = ["all", ...STATUS_FILTERS, ...CHANNEL_FILTERS];
export const SCOPES: readonly ListScope[] = ["all", "my", "team"];
export const PAGE_SIZE = 50;
export const SEARCH_PAUSE_MS = 300;

export const DEFAULT_ATTRIBUTES = [
  "id", "title", "description", "location", "startTime", "endTime", "status", "canceledAt",
  "meetingUrl", "participants", "recurrence", "updatedAt", "createdAt", "createdBy", "visibility",
] as const;

const isStatus = (f: ListFilter): f is StatusFilter => (STATUS_FILTERS as readonly string[]).includes(f);
const isChannel = (f: ListFilter): f is Channel => (CHANNEL_FILTERS as readonly string[]).includes(f);

export const ownershipOf = (scope: ListScope): "OWNED" | "SHARED" | undefined =>
  scope === "my" ? "OWNED" : scope === "team" ? "SHARED" : undefined;

// The attribute names the cloud lists, from answers of several shapes; null when none.
export function attributeNames(answer: unknown): string[] | null {
  const names = cloudList(answer, ["attributes"]).map((a) => (typeof a === "string" ? a : a !== null && typeof a === "object" ? (a as { name?: unknown }).name : undefined)).filter((n): n is string => typeof n === "string" && n !== "");
  return names.length > 0 ? names : null;
}

export interface ListChoice {
  scope: ListScope;
  filter: ListFilter;
  // The search text after its pause.
  search: string;
}

// The page's body without its page number; the page number goes in per page.
export function listBody(choice: ListChoice, attributes: readonly string[] | null): Record<string, unknown> {
  const ownership = ownershipOf(choice.scope);
  const search = choice.search.trim();
  return {
    ...(ownership ? { ownership } : {}),
    filter: isStatus(choice.filter) ? { status: choice.filter } : null,
    attributes: attributes ?? [...DEFAULT_ATTRIBUTES],
    ...(search ? { searchTerm: search } : {}),
    by: "startTime",
    sort: "desc",
    perPage: PAGE_SIZE,
  };
}

export interface ListPage {
  meetings: Record<string, unknown>[];
  total: number;
}

// A page's meetings come bare, under `meetings`, `data` or `items` (a list or an object of
// records by id), or as the first list inside `_embedded`.
const PAGE_MEMBERS = ["meetings", "data", "items"] as const;
export const readPage = (answer: unknown): ListPage => ({ meetings: cloudRecords(answer, PAGE_MEMBERS), total: cloudTotal(answer) });

// There is a next page while the last one was full and the total is unknown (0) or not reached.
export function nextPageNumber(pages: readonly ListPage[]): number | undefined {
  const last = pages[pages.length - 1];
  if (!last || last.meetings.length < PAGE_SIZE) return undefined;
  const loaded = pages.reduce((n, p) => n + p.meetings.length, 0);
  return last.total === 0 || loaded < last.total ? pages.length + 1 : undefined;
}

export interface DateGroup {
  date: string;
  meetings: MeetingRecord[];
}

export function shapeList(pages: readonly ListPage[], filter: ListFilter, recordingMeetingId: string | null): DateGroup[] {
  let meetings = pages.flatMap((p) => p.meetings).map(readMeetingCached);
  if (!isStatus(filter)) meetings = meetings.filter((m) => m.status !== "upcoming" && m.status !== "live");
  if (isChannel(filter)) meetings = meetings.filter((m) => channelOf(m) === filter);
  if (recordingMeetingId) meetings = meetings.filter((m) => m.id !== recordingMeetingId);
  const groups = new Map<string, MeetingRecord[]>();
  for (const m of meetings) {
    const date = m.startTime ? formatDate(Number(m.startTime), { year: true, weekday: true }) : "";
    const g = groups.get(date);
    if (g) g.push(m);
    else groups.set(date, [m]);
  }
  return [...groups].map(([date, list]) => ({ date, meetings: list }));
}

// The two summaries; `now` is the current time in the organization's zone, as epoch-ms text.
export function liveSummaryBody(now: string, scope: ListScope): Record<string, unknown> {
  const ownership = ownershipOf(scope);
  return {
    ...(ownership ? { ownership } : {}),
    attributes: ["id", "title", "startTime", "endTime", "meetingUrl"],
    filter: {
      $and: [{ startTime: { $before: now } }, { $or: [{ endTime: { $since: now } }, { endTime: { $eq: null } }] }, { status: { $eq: "ongoing" } }],
    },
    by: "startTime",
    sort: "asc",
  };
}

export function upcomingSummaryBody(now: string, scope: ListScope): Record<string, unknown> {
  const ownership = ownershipOf(scope);
  return {
    ...(ownership ? { ownership } : {}),
    attributes: ["id", "title", "startTime", "meetingUrl"],
    filter: { $and: [{ startTime: { $since: now } }, { status: { $eq: "scheduled" } }] },
    by: "startTime",
    sort: "asc",
    pageNumber: 1,
    perPage: 20,
  };
}

export function summaryRows(answer: unknown, filter: ListFilter): MeetingRecord[] {
  const rows = readPage(answer).meetings.map(readMeetingCached);
  return isChannel(filter) ? rows.filter((m) => channelOf(m) === filter) : rows;
}

// The instant meeting of this device, while it records, first among the live rows unless the
// summary has it already.
export function withInstantMeeting(live: MeetingRecord[], instant: MeetingRecord | null, recording: boolean): MeetingRecord[] {
  if (!recording || !instant || live.some((m) => m.id === instant.id)) return live;
  return [{ ...instant, status: "live" }, ...live];
}

export function durationMinutes(m: Pick<MeetingRecord, "startTime" | "endTime" | "duration">): number | null {
  if (m.startTime && m.endTime) {
    const d = (Number(m.endTime) - Number(m.startTime)) / 60_000;
    if (Number.isFinite(d) && d >= 0) return Math.round(d);
  }
  return m.duration !== null ? Math.round(m.duration / 60) : null;
}

export const meetingPath = (id: string) => `/meetings/${encodeURIComponent(id)}`;
