import { useEffect, useMemo, useState } from "react";
import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { meetingAttributes, meetingDetail, meetingSummary, meetingsListPages } from "../../api/meetings";
import { nowInTimeZone } from "../../lib/format";
import { captureError } from "../../lib/reporting";
import { useAppStoreShallow } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import {
  attributeNames, liveSummaryBody, listBody, nextPageNumber, readPage, shapeList, summaryRows, upcomingSummaryBody, withInstantMeeting,
  type ListChoice,
} from "./list";
import { readMeeting } from "./record";
import type { Scope } from "../../api/scope";

// The recording of this device: its meeting is loaded this long after it starts.
export const INSTANT_MEETING_DELAY_MS = 3000;
export const NEXT_PAGE_FAILED = "Failed to fetch more meetings.";
const instantOf = (s: AppState) => ({ recording: s.instantMeetingRecording, id: s.instantMeetingId });

export function useMeetingList(scope: Scope, timezone: string, choice: ListChoice) {
  const attributes = useQuery(meetingAttributes(scope));
  const names = attributes.isPending ? null : attributeNames(attributes.data);
  // The list waits for the attribute names; a failed or empty answer asks for the defaults.
  const body = useMemo(() => listBody(choice, names), [choice, names]);
  const list = useInfiniteQuery({ ...meetingsListPages(scope, { timezone, body }, readPage, nextPageNumber), enabled: scope.ready && !attributes.isPending });

  // The key holds no clock: each fetch, the 30 s refetches of an idle screen too, builds its body
  // from the time then.
  const now = () => String(nowInTimeZone(timezone).getTime());
  const live = useQuery({ ...meetingSummary(scope, { kind: "ongoing", scope: choice.scope, timezone, body: () => liveSummaryBody(now(), choice.scope) }) });
  const upcoming = useQuery({ ...meetingSummary(scope, { kind: "upcoming", scope: choice.scope, timezone, body: () => upcomingSummaryBody(now(), choice.scope) }) });

  const instant = useAppStoreShallow(instantOf);
  const [instantReady, setInstantReady] = useState(false);
  useEffect(() => {
    setInstantReady(false);
    if (!instant.recording || !instant.id) return;
    const timer = setTimeout(() => setInstantReady(true), INSTANT_MEETING_DELAY_MS);
    return () => clearTimeout(timer);
  }, [instant.recording, instant.id]);
  const instantQuery = useQuery({ ...meetingDetail(scope, instant.id ?? ""), enabled: scope.ready && instantReady && !!instant.id });
  const instantMeeting = instant.recording && instantQuery.data ? readMeeting(instantQuery.data) : null;

  const groups = useMemo(() => shapeList(list.data?.pages ?? [], choice.filter, instant.recording ? instant.id : null), [list.data, choice.filter, instant.recording, instant.id]);
  const liveRows = withInstantMeeting(live.data ? summaryRows(live.data, choice.filter) : [], instantMeeting, instant.recording);
  const upcomingRows = upcoming.data && choice.search.trim() === "" ? summaryRows(upcoming.data, choice.filter) : [];

  // A failed further page says nothing on screen; it is reported.
  useEffect(() => {
    if (list.isFetchNextPageError) captureError(list.error, { source: "meetings.next-page" }, { message: NEXT_PAGE_FAILED });
  }, [list.isFetchNextPageError, list.error]);

  // The list calls this on every scroll step near its end: a page on its way is not asked again.
  const loadMore = () => {
    if (list.hasNextPage && !list.isFetchingNextPage && !list.isFetchNextPageError) void list.fetchNextPage({ cancelRefetch: false });
  };
  return { list, groups, liveRows, upcomingRows, loadMore };
}
