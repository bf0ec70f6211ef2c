import { useEffect, useRef, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useApiToken } from "../../api/hooks";
import { keys } from "../../api/keys";
import { invalidateKey } from "../../api/query";
import { PLATFORM_WS_BASE_URL } from "../../api/origin";
import { startLiveTranscript, transcriptionUrl, type LiveView } from "./liveTranscript";
import type { MeetingRecord } from "./record";

// The live lines of a meeting while its status is "live": the socket opens with the screen and
// closes when it goes, when the meeting changes or when the meeting is no longer live.
export function useLiveTranscript(meeting: MeetingRecord | undefined, orgName: string, projectName: string): LiveView | null {
  const token = useApiToken();
  const queries = useQueryClient();
  const [view, setView] = useState<LiveView | null>(null);
  const latest = useRef(meeting);
  latest.current = meeting;
  const live = meeting?.status === "live";
  const id = meeting?.id ?? "";
  useEffect(() => {
    setView(null);
    if (!live || !token || !orgName || !projectName || !id) return;
    const session = startLiveTranscript({
      url: transcriptionUrl(PLATFORM_WS_BASE_URL, orgName, projectName, id, token),
      meeting: () => latest.current ?? { transcript: null },
      onChange: setView,
      onOpen: () => void invalidateKey(queries, keys.meetings.detail(orgName, projectName, id)),
    });
    return () => session.stop();
  }, [live, token, orgName, projectName, id, queries]);
  return view;
}
