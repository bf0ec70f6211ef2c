// The meeting writes the recording panel makes, and the keys of the meeting queries.

import { queryOptions, type QueryClient } from "@tanstack/react-query";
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

export async function saveMeetingNotes(queries: QueryClient, scope: MeetingScope, meetingId: string, notes: MeetingNote[]): Promise<void> {
  await unwrap(
    platformClient.put({ url: meetingPath, path: { ...scope, meetingId }, body: { attributesValues: { notes } } }),
  );
  await invalidateKey(queries, keys.meetings.detail(scope.orgName, scope.projectName, meetingId));
}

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

// The meeting search: key, fetch and the list family's settings; it waits for the scope.
export interface MeetingListOptions {
  timezone: string;
  body: Record<string, unknown>;
}
export const meetingsList = (scope: Scope, options: MeetingListOptions) =>
  queryOptions({
    queryKey: keys.meetings.list(scope.orgName, scope.projectName, options.timezone, options.body),
    queryFn: ({ signal }) =>
      unwrap<unknown>(
        platformClient.post({
          url: "/v1/{orgName}/projects/{projectName}/meetings/list",
          path: { orgName: scope.orgName, projectName: scope.projectName },
          query: { timezone: options.timezone },
          body: options.body,
          signal,
        }),
      ),
    enabled: scope.ready,
    ...familyOptions.meetingList,
  });
