// A live meeting's transcription socket: the lines it brings, and its reconnects.

import { browserCloudSocket, createBackoff, upgradeFailed, type CloudSocketFactory, type CloudSocketLike } from "../../api/cloudSocket";
import { addBreadcrumb } from "../../lib/reporting/reporter";
import { applyLiveMessage, liveStartFrom, type LiveState } from "./transcript";
import type { MeetingRecord } from "./record";

export const MAX_ATTEMPTS = 8;
export const MAX_ATTEMPTS_AFTER_REFUSAL = 2;
export const UNAVAILABLE = "Transcription WebSocket unavailable";
export const SOCKET_ERROR = "Transcription WebSocket error";

export function transcriptionUrl(wsOrigin: string, orgName: string, projectName: string, meetingId: string, token: string): string {
  const e = encodeURIComponent;
  return `${new URL(wsOrigin).origin}/v1/${e(orgName)}/projects/${e(projectName)}/meetings/${e(meetingId)}/transcription?access-token=${e(token)}`;
}

export interface LiveView extends LiveState {
  connected: boolean;
  error: string | null;
}

export interface LiveTranscriptOptions {
  url: string;
  meeting: () => Pick<MeetingRecord, "transcript">;
  onChange: (view: LiveView) => void;
  // The meeting's record is stale once the socket opens.
  onOpen?: () => void;
  open?: CloudSocketFactory;
  random?: () => number;
}

export function startLiveTranscript(o: LiveTranscriptOptions): { stop(): void } {
  const open = o.open ?? browserCloudSocket;
  const backoff = createBackoff(o.random ?? Math.random);
  let view: LiveView = { lines: [], speakers: [], labels: {}, connected: false, error: null };
  let socket: CloudSocketLike | null = null;
  let refusedOnce = false;
  let stopped = false;
  const emit = (next: LiveView) => {
    view = next;
    o.onChange(view);
  };

  const connect = () => {
    if (stopped) return;
    let opened = false;
    const s = open(o.url);
    socket = s;
    s.onopen = () => {
      if (stopped || socket !== s) return;
      opened = true;
      backoff.reset(true);
      emit({ ...liveStartFrom(o.meeting()), connected: true, error: null });
      o.onOpen?.();
    };
    s.onmessage = (event) => {
      if (stopped || socket !== s || typeof event.data !== "string") return;
      let message: unknown;
      try {
        message = JSON.parse(event.data);
      } catch {
        return;
      }
      const next = applyLiveMessage(view, message);
      if (next !== view) emit({ ...view, ...next });
    };
    s.onerror = () => {
      if (stopped || socket !== s) return;
      addBreadcrumb("transcription", SOCKET_ERROR, "error");
      emit({ ...view, error: SOCKET_ERROR });
    };
    s.onclose = (event) => {
      if (stopped || socket !== s) return;
      socket = null;
      emit({ ...view, connected: false });
      backoff.closed({ code: event.code, reason: event.reason ?? "", wasOpened: opened });
      if (upgradeFailed({ code: event.code, reason: "", wasOpened: opened })) refusedOnce = true;
      const limit = refusedOnce ? MAX_ATTEMPTS_AFTER_REFUSAL : MAX_ATTEMPTS;
      if (backoff.attempt >= limit) {
        emit({ ...view, error: UNAVAILABLE });
        return;
      }
      backoff.schedule(connect);
    };
  };
  connect();
  return {
    stop() {
      stopped = true;
      backoff.cancel();
      const s = socket;
      socket = null;
      if (s) {
        s.onopen = s.onmessage = s.onerror = s.onclose = null;
        try {
          s.close(1000);
        } catch {
          // already closed
        }
      }
    },
  };
}
