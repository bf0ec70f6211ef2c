// What the home screen counts and lists, from the meetings, tasks and deals the other screens
// load. Pure: the clock comes in as `now`.

import { isSameDay } from "date-fns";
import type { DealSummary } from "../../api/dealRecords";
import type { TaskSection } from "../../api/taskRecords";
import type { DateGroup } from "../meetings/list";
import type { MeetingRecord } from "../meetings/record";

export const HOME_TABS = ["meetings", "tasks", "deals"] as const;
export type HomeTab = (typeof HOME_TABS)[number];

// A start time is epoch milliseconds as text; anything else is on no day.
export function startsToday(m: Pick<MeetingRecord, "startTime">, now: number): boolean {
  if (m.startTime === null || m.startTime.trim() === "") return false;
  const at = Number(m.startTime);
  return Number.isFinite(at) && isSameDay(at, now);
}

export interface HomeMeetings {
  live: MeetingRecord[];
  upcoming: MeetingRecord[];
  groups: DateGroup[];
}

// Live meetings whatever their date; upcoming and listed ones of today only, empty groups dropped.
export function todaysMeetings(live: readonly MeetingRecord[], upcoming: readonly MeetingRecord[], groups: readonly DateGroup[], now: number): HomeMeetings {
  return {
    live: [...live],
    upcoming: upcoming.filter((m) => startsToday(m, now)),
    groups: groups.map((g) => ({ ...g, meetings: g.meetings.filter((m) => startsToday(m, now)) })).filter((g) => g.meetings.length > 0),
  };
}

export const meetingsTodayCount = (m: HomeMeetings) => m.live.length + m.upcoming.length;

export const overdueOpenCount = (sections: readonly TaskSection[]) => sections.find((s) => s.group === "overdue")?.openCount ?? 0;

export const activeDealsCount = (deals: readonly DealSummary[] | undefined) => deals?.length ?? 0;
