// Booking types ("meeting types"), teams, free slots and booking, in the meetings family's keys.

import { queryOptions } from "@tanstack/react-query";
import { listFrom } from "./account";
import { cloudRecords } from "./cloudList";
import { schedulingClient } from "./clients";
import { keys } from "./keys";
import { familyOptions } from "./query";
import { requireScope, type Scope } from "./scope";
import type { MeetingScope } from "./meetings";

const unwrap = schedulingClient.unwrap;
const base = "/v1/{orgName}/projects/{projectName}";
const scoped = (scope: MeetingScope) => ({ orgName: scope.orgName, projectName: scope.projectName });

export type MeetingTypeRecord = Record<string, unknown>;

export const meetingTypesQuery = (scope: Scope) =>
  queryOptions({
    queryKey: keys.meetings.types(scope.orgName, scope.projectName),
    queryFn: async ({ signal }) =>
      listFrom<MeetingTypeRecord>(await unwrap(schedulingClient.get({ url: `${base}/meeting-types`, path: scoped(scope), signal }))),
    enabled: scope.ready,
    ...familyOptions.meetingTypes,
  });

export const meetingTypeQuery = (scope: Scope, id: string) =>
  queryOptions({
    queryKey: keys.meetings.type(scope.orgName, scope.projectName, id),
    queryFn: ({ signal }) => unwrap<MeetingTypeRecord>(schedulingClient.get({ url: `${base}/meeting-types/{id}`, path: { ...scoped(scope), id }, signal })),
    enabled: scope.ready && id !== "",
    ...familyOptions.meetingDetail,
  });

// Teams come bare, as `teams` inside `_embedded`, or as `teams`; entries need an id.
export function teamsFrom(data: unknown): { id: string; title: string }[] {
  return cloudRecords(data, ["teams"])
    .filter((t) => t.id !== undefined && t.id !== null)
    .map((t) => ({ id: String(t.id), title: typeof t.title === "string" && t.title !== "" ? t.title : String(t.id) }));
}

export const teamsQuery = (scope: Scope) =>
  queryOptions({
    queryKey: keys.meetings.teams(scope.orgName, scope.projectName),
    queryFn: async ({ signal }) => teamsFrom(await unwrap(schedulingClient.get({ url: `${base}/teams`, path: scoped(scope), signal }))),
    enabled: scope.ready,
    ...familyOptions.meetingDetail,
  });

export const createMeetingType = (scope: MeetingScope, body: MeetingTypeRecord) =>
  unwrap<MeetingTypeRecord>(schedulingClient.post({ url: `${base}/meeting-types`, path: scoped(scope), body }));
export const updateMeetingType = (scope: MeetingScope, id: string, body: MeetingTypeRecord) =>
  unwrap<MeetingTypeRecord>(schedulingClient.put({ url: `${base}/meeting-types/{id}`, path: { ...scoped(scope), id }, body }));
export const deleteMeetingType = (scope: MeetingScope, id: string) =>
  unwrap<unknown>(schedulingClient.delete({ url: `${base}/meeting-types/{id}`, path: { ...scoped(scope), id } }));

export interface Slot {
  time: string;
  period: string;
  available: boolean;
}
export type SlotsByDay = Record<string, Slot[]>;

export function slotsFrom(data: unknown): SlotsByDay {
  const slots = data !== null && typeof data === "object" ? (data as { slots?: unknown }).slots : undefined;
  if (slots === null || typeof slots !== "object") return {};
  const out: SlotsByDay = {};
  for (const [day, list] of Object.entries(slots as Record<string, unknown>)) {
    if (!Array.isArray(list)) continue;
    out[day] = list
      .filter((s): s is Record<string, unknown> => s !== null && typeof s === "object")
      .map((s) => ({ time: String(s.time ?? ""), period: String(s.period ?? ""), available: s.available === true }));
  }
  return out;
}

export const availabilityQuery = (scope: Scope, timezone: string, duration: string, enabled: boolean) =>
  queryOptions({
    queryKey: keys.meetings.availability(scope.orgName, scope.projectName, duration),
    queryFn: async ({ signal }) =>
      slotsFrom(
        await unwrap(
          schedulingClient.post({
            url: `${base}/availability`,
            path: scoped(scope),
            body: { timezone, meetingType: { title: "Meeting", duration, location: "GOOGLE_MEET" } },
            signal,
          }),
        ),
      ),
    enabled: enabled && scope.ready,
    staleTime: 0,
    retry: false,
  });

export const BOOKING_NO_SCOPE = "Active org/project is required";

// Refused before anything is sent while the organization or project is not known.
export const bookMeeting = async (scope: MeetingScope, body: Record<string, unknown>) =>
  unwrap<unknown>(schedulingClient.post({ url: `${base}/booking`, path: scoped(requireScope(scope, BOOKING_NO_SCOPE)), body }));
