// The meeting writes the recording panel makes, and the keys of the meeting queries.

import { infiniteQueryOptions, queryOptions, type QueryClient } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { keys } from "./keys";
import { familyOptions, invalidateKey } from "./query";
import type { Scope } from "./scope";

export interface MeetingScope {
  orgName: string;
  projectName: string;
}

export interface MeetingNote {
  type: "note" | "star" | "good" | "bad";
  start: number;
  text: string;
}

const unwrap = platformClient.unwrap;
const meetingPath = "/v1/{orgName}/projects/{projectName}/meetings/{meetingId}";

export const putMeetingNotes = (scope: MeetingScope, meetingId: string, notes: MeetingNote[]) =>
  unwrap<unknown>(platformClient.put({ url: meetingPath, path: { ...scope, meetingId }, body: { attributesValues: { notes } } }));

export async function saveMeetingNotes(queries: QueryClient, scope: MeetingScope, meetingId: string, notes: MeetingNote[]): Promise<void> {
  await putMeetingNotes(scope, meetingId, notes);
  await invalidateKey(queries, keys.meetings.detail(scope.orgName, scope.projectName, meetingId));
}

// The scope id of the writes of one meeting's notes.
export const notesWriteScope = (scope: MeetingScope, meetingId: string) => `meeting-notes:${scope.orgName}/${scope.projectName}/${meetingId}`;

// The title shows in the meeting's detail and in the lists.
export async function renameMeeting(queries: QueryClient, scope: MeetingScope, meetingId: string, title: string): Promise<void> {
  await unwrap(platformClient.put({ url: meetingPath, path: { ...scope, meetingId }, body: { attributesValues: { title } } }));
  await Promise.all([
    invalidateKey(queries, keys.meetings.detail(scope.orgName, scope.projectName, meetingId)),
    invalidateKey(queries, keys.meetings.lists()),
  ]);
}

// Every meeting query: lists, summaries, details.
export const markMeetingsStale = (queries: QueryClient) => invalidateKey(queries, keys.meetings.all());

// The meeting search's time zone and body, both part of its key.
export interface MeetingListOptions {
  timezone: string;
  body: Record<string, unknown>;
}
const meetingsBase = "/v1/{orgName}/projects/{projectName}/meetings";
const scoped = (scope: MeetingScope) => ({ orgName: scope.orgName, projectName: scope.projectName });

// The live and upcoming summaries: the list path with fixed filters; `kind` names the key.
export interface SummaryOptions {
  kind: "ongoing" | "upcoming";
  // The screen's "all", "my" or "team", part of the key.
  scope: string;
  timezone: string;
  // Built at each fetch: its filters hold the time of that fetch, which the key does not.
  body: () => Record<string, unknown>;
}
export const meetingSummary = (scope: Scope, options: SummaryOptions) =>
  queryOptions({
    queryKey: keys.meetings.summary(options.kind, scope.orgName, scope.projectName, options.scope, options.timezone),
    queryFn: ({ signal }) =>
      unwrap<unknown>(
        platformClient.post({ url: `${meetingsBase}/list`, path: scoped(scope), query: { timezone: options.timezone }, body: options.body(), signal }),
      ),
    enabled: scope.ready,
    ...familyOptions.meetingSummaries,
  });

export const meetingAttributes = (scope: Scope) =>
  queryOptions({
    queryKey: keys.meetings.attributes(scope.orgName, scope.projectName),
    queryFn: ({ signal }) => unwrap<unknown>(platformClient.get({ url: `${meetingsBase}/attributes`, path: scoped(scope), signal })),
    enabled: scope.ready,
    ...familyOptions.meetingTypes,
  });

const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

// One meeting; the cloud answers {meeting} or the record itself. Null when it names none
// ({meeting: null}, or no record at all): the meeting is not there.
export function meetingFrom(answer: unknown): Record<string, unknown> | null {
  if (!isRecord(answer)) return null;
  if ("meeting" in answer) return isRecord(answer.meeting) ? answer.meeting : null;
  return answer;
}
export const meetingDetail = (scope: Scope, meetingId: string) =>
  queryOptions({
    queryKey: keys.meetings.detail(scope.orgName, scope.projectName, meetingId),
    queryFn: async ({ signal }) => meetingFrom(await unwrap<unknown>(platformClient.get({ url: meetingPath, path: { ...scoped(scope), meetingId }, signal }))),
    enabled: scope.ready && meetingId !== "",
    ...familyOptions.meetingDetail,
  });

export const NO_MEETINGS_SELECTED = "No meetings selected";

// A meeting the cloud sent without an id cannot be named in the request: a blank id would go out
// as "ids[]=" and ask the cloud to delete who knows what.
export async function deleteMeetings(scope: MeetingScope, ids: readonly string[]): Promise<void> {
  const named = ids.filter((id) => id.trim() !== "");
  if (named.length === 0) throw new Error(NO_MEETINGS_SELECTED);
  await unwrap(platformClient.delete({ url: meetingsBase, path: scoped(scope), query: { "ids[]": named } }));
}

export interface JoinRequest {
  meeting_url: string;
  meeting_name: string;
  language: string;
}
export const sendNotetaker = (scope: MeetingScope, body: JoinRequest) =>
  unwrap<unknown>(platformClient.post({ url: `${meetingsBase}/join`, path: scoped(scope), body }));

export const relabelSpeakers = (scope: MeetingScope, meetingId: string, nameMap: Record<string, string>) =>
  unwrap<unknown>(platformClient.post({ url: `${meetingPath}/transcript/relabel`, path: { ...scoped(scope), meetingId }, body: { nameMap } }));

// Only the title, without the invalidation of `renameMeeting`: the detail screen writes it into
// the cache itself and refreshes the lists later.
export const putMeetingTitle = (scope: MeetingScope, meetingId: string, title: string) =>
  unwrap<unknown>(platformClient.put({ url: meetingPath, path: { ...scoped(scope), meetingId }, body: { attributesValues: { title } } }));

// The same search page by page: `nextPage` says from the pages so far whether there is another.
export const meetingsListPages = <P>(scope: Scope, options: MeetingListOptions, read: (answer: unknown) => P, nextPage: (pages: P[]) => number | undefined) =>
  infiniteQueryOptions({
    queryKey: keys.meetings.list(scope.orgName, scope.projectName, options.timezone, options.body),
    queryFn: async ({ signal, pageParam }) =>
      read(
        await unwrap<unknown>(
          platformClient.post({
            url: `${meetingsBase}/list`,
            path: scoped(scope),
            query: { timezone: options.timezone },
            body: { ...options.body, pageNumber: pageParam },
            signal,
          }),
        ),
      ),
    initialPageParam: 1,
    getNextPageParam: (_last, pages) => nextPage(pages),
    enabled: scope.ready,
    ...familyOptions.meetingList,
  });
