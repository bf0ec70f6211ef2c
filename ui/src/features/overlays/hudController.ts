// The main window's side of the overlays: it shows the hud while a recording runs, tells the pill
// whether the hud is up, and keeps the hud's copy of the transcript in step.

import type { Shell } from "../../shell";
import type { AppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { on, send } from "../../shell/events";

// A two-hour meeting holds thousands of lines and every sync copies all of them through the
// bridge as JSON, so the hud hears of transcript changes at most this often. Short enough that
// lines still appear live.
export const TRANSCRIPT_SYNC_INTERVAL_MS = 400;

export interface HudControllerDeps {
  shell: Shell;
  store: AppStore;
  debug?: (message: string, data: unknown) => void;
  toastError?: (message: string) => void;
  report?: (error: unknown, message: string) => void;
  now?: () => number;
  syncIntervalMs?: number;
}

export function startHudController(deps: HudControllerDeps): () => void {
  const { shell, store } = deps;
  const now = deps.now ?? Date.now;
  const interval = deps.syncIntervalMs ?? TRANSCRIPT_SYNC_INTERVAL_MS;
  const report = deps.report ?? (() => undefined);
  const debug = deps.debug ?? ((message, data) => console.debug(message, data));
  const toastError = deps.toastError ?? (() => undefined);

  let last: AppState | null = null;
  let lastSyncAt = Number.NEGATIVE_INFINITY;
  let pending: ReturnType<typeof setTimeout> | undefined;

  const syncNow = () => {
    pending = undefined;
    const s = store.getSnapshot();
    if (!s.instantMeetingRecording) return;
    lastSyncAt = now();
    void send(shell, "hud:transcript-sync", { transcript: s.instantMeetingTranscript, labels: s.instantMeetingSpeakerLabels });
  };
  // The first change after a quiet spell goes out at once; changes inside the interval are
  // folded into one send at its end, which always carries the latest transcript.
  const syncSoon = () => {
    if (pending !== undefined) return;
    const wait = lastSyncAt + interval - now();
    if (wait <= 0) syncNow();
    else pending = setTimeout(syncNow, wait);
  };

  // The pill hears of the hud in the same turn as the show or hide is asked for: the recording
  // panel tells the pill of the recording right after this, and a pill that heard of the
  // recording first would flash up for the moment the hud takes to appear.
  const showHud = (recording: boolean) => {
    const hud = shell.windowByLabel("hud");
    (recording ? hud.show() : hud.hide()).catch((error) => report(error, recording ? "[hud] show failed" : "[hud] hide failed"));
    void send(shell, "hud:visibility-changed", { visible: recording });
  };

  const apply = () => {
    const s = store.getSnapshot();
    const before = last;
    last = s;
    const recordingChanged = before === null || before.instantMeetingRecording !== s.instantMeetingRecording;
    if (recordingChanged) showHud(s.instantMeetingRecording);
    if (recordingChanged || before.instantMeetingId !== s.instantMeetingId) {
      void send(shell, "hud:instant-meeting-recording", { recording: s.instantMeetingRecording, meetingId: s.instantMeetingId });
    }
    if (!s.instantMeetingRecording) {
      clearTimeout(pending);
      pending = undefined;
      return;
    }
    if (recordingChanged) {
      clearTimeout(pending);
      syncNow();
    } else if (
      before.instantMeetingTranscript !== s.instantMeetingTranscript ||
      before.instantMeetingSpeakerLabels !== s.instantMeetingSpeakerLabels
    ) {
      syncSoon();
    }
  };

  const diagnostic = (kind: string) => (p: { label?: unknown; data?: unknown; direction?: unknown } | null) =>
    debug(`[${kind}] ${typeof p?.direction === "string" ? p.direction : "←"} ${String(p?.label ?? "")}`, p?.data);
  const stops = [
    store.subscribe(apply),
    on(shell, "hud:coaching-diagnostic", diagnostic("coaching")),
    on(shell, "hud:chat-diagnostic", diagnostic("chat")),
    on(shell, "hud:chat-error", (p) => {
      if (p && typeof p.message === "string") toastError(p.message);
    }),
  ];
  apply();
  return () => {
    clearTimeout(pending);
    for (const stop of stops) stop();
  };
}
