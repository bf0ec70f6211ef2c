// "Meeting recording started" and "ended", from the store's recording flag, so that every way a
// recording starts or stops is counted the same.

import { AnalyticsEvent, type track } from "../../lib/reporting/analytics";

export interface RecordingSource {
  getSnapshot(): { instantMeetingRecording: boolean; meetingId: string | null };
  subscribe(listener: () => void): () => void;
}

export function watchRecordings(store: RecordingSource, send: typeof track, now: () => number = Date.now): () => void {
  let recording = store.getSnapshot().instantMeetingRecording;
  // Unknown when the page began with a recording already under way.
  let startedAt: number | null = null;
  return store.subscribe(() => {
    const s = store.getSnapshot();
    if (s.instantMeetingRecording === recording) return;
    recording = s.instantMeetingRecording;
    const meetingId = s.meetingId ?? "";
    if (recording) {
      startedAt = now();
      send(AnalyticsEvent.MEETING_RECORDING_STARTED, { meetingId, source: "manual" });
    } else {
      send(AnalyticsEvent.MEETING_RECORDING_ENDED, { meetingId, durationMs: startedAt === null ? 0 : now() - startedAt });
      startedAt = null;
    }
  });
}
