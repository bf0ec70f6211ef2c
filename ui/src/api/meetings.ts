// The meeting writes the recording panel makes, and the keys of the meeting queries.

import type { QueryClient } from "@tanstack/react-query";
import { platformClient } from "./clients";

// Invalidating this key refreshes every meeting query (lists, summaries, details).
export const MEETINGS_KEY = ["desktop", "meetings"] as const;
export const meetingDetailKey = (orgName: string, projectName: string, meetingId: string) =>
  [...MEETINGS_KEY, "details", orgName, projectName, meetingId] as const;

export interface MeetingScope {
  orgName: string;
  projectName: string;
}

export interface MeetingNote {
  type: "note" | "star" | "good" | "bad";
  start: number;
  text: string;
}

const unwrap = platformClient.unwrap!;
const meetingPath = "/v1/{orgName}/projects/{projectName}/meetings/{meetingId}";

export async function saveMeetingNotes(queries: QueryClient, scope: MeetingScope, meetingId: string, notes: MeetingNote[]): Promise<void> {
  await unwrap(
    platformClient.put({ url: meetingPath, path: { ...scope, meetingId }, body: { attributesValues: { notes } } }),
  );
  await queries.invalidateQueries({ queryKey: meetingDetailKey(scope.orgName, scope.projectName, meetingId) });
}

export async function renameMeeting(scope: MeetingScope, meetingId: string, title: string): Promise<void> {
  await unwrap(platformClient.put({ url: meetingPath, path: { ...scope, meetingId }, body: { attributesValues: { title } } }));
}

export const markMeetingsStale = (queries: QueryClient) => queries.invalidateQueries({ queryKey: MEETINGS_KEY });
