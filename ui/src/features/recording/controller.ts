// The recording panel's session: start, the capture's events, pause and the clock, renaming,
// and stop. It lives outside React so the page's one recording survives the panel closing, and
// so its order of native calls can be checked without rendering. What it composes lives beside
// it: the phase rule (`sessionPhase.ts`), the store mirror (`storeMirror.ts`), the notes between
// saves (`panelNotes.ts`), the cloud meeting's notes and title (`meetingSync.ts`) and the upload
// after a stop (`stopUpload.ts`).

import type { TextKey } from "../../i18n";
import type { Shell, Unlisten } from "../../shell";
import { send as sendEvent, type PillRecordingState } from "../../shell/events";
import type { AppStore } from "../../stores/appStore";
import { buildCaptureConfig, readySession } from "./captureConfig";
import { freshSessionView, reduceAudioEvent, type AudioEvent, type Effect } from "./audioEvents";
import { languageForProvider, modelOverride, type Provider } from "./providers";
import { errorText, initialState, NEXT_SIZE, type PanelState } from "./panelState";
import { isSpeakerId, type TranscriptLine } from "./transcript";
import { waitForFinalised } from "./finalise";
import type { MeetingNote, MeetingScope } from "../../api/meetings";
import * as N from "./notes";
import { createNotesWriter, createTitleSync } from "./meetingSync";
import { IDLE, stepPhase, type PhaseEvent } from "./sessionPhase";
import { mirrorToStore } from "./storeMirror";
import { createPanelNotes } from "./panelNotes";
import { uploadStopped, type StoppedRecording } from "./stopUpload";

export interface Toaster {
  success(text: string): void;
  error(text: string): void;
  warning(text: string): void;
}

export interface ControllerDeps {
  shell: Shell;
  store: AppStore;
  toast: Toaster;
  // Texts by key (the page's translations).
  t: (key: TextKey, values?: Record<string, string>) => string;
  scope: () => { orgName: string | null; projectName: string | null };
  wsOrigin: string;
  now?: () => number;
  randomUUID?: () => string;
  report?: (error: unknown, stage: string) => void;
  breadcrumb?: (category: string, message: string, level: "info" | "warning" | "error") => void;
  // What happens with a finished recording that the service made no meeting of; answers with
  // the meeting the upload made.
  upload?: (recording: StoppedRecording) => Promise<unknown>;
  finaliseTimeoutMs?: number;
  // The cloud's meeting: its whole note list, its title, and the lists that show it.
  saveNotes?: (scope: MeetingScope, meetingId: string, notes: MeetingNote[]) => Promise<void>;
  renameMeeting?: (scope: MeetingScope, meetingId: string, title: string) => Promise<void>;
  meetingsChanged?: () => void;
  titleDebounceMs?: number;
}

export type { StoppedRecording };
export type { PanelState, TextSize } from "./panelState";
export { errorText } from "./panelState";

export const FINALISE_TIMEOUT_MS = 30_000;

export interface RecordingController {
  getSnapshot(): PanelState;
  subscribe(listener: () => void): () => void;
  start(): Promise<void>;
  stop(): Promise<void>;
  togglePause(): void;
  rename(speakerId: string, name: string): Promise<void>;
  setTitle(title: string): void;
  setProvider(provider: Provider): void;
  setLanguage(language: string): void;
  cycleTextSize(): void;
  setTranscribeEnabled(on: boolean): void;
  dismissHeadphonesHint(): void;
  dismissLoopbackError(): void;
  addNote(): void;
  editNote(key: number): void;
  saveNote(key: number, text: string): void;
  // What the open editor holds, not saved yet: a stop keeps it rather than lose what was typed.
  draftNote(key: number, text: string): void;
  cancelNoteEdit(key: number): void;
  deleteNote(key: number): void;
  dispose(): void;
}

export function createRecordingController(deps: ControllerDeps): RecordingController {
  const now = deps.now ?? Date.now;
  const uuid = deps.randomUUID ?? (() => crypto.randomUUID());
  const report = deps.report ?? (() => undefined);
  const breadcrumb = deps.breadcrumb ?? (() => undefined);
  const { shell, store } = deps;
  const meetingsChanged = deps.meetingsChanged ?? (() => undefined);
  const notesLost = (error: unknown, stage: string) => {
    report(error, stage);
    deps.toast.error(deps.t("recording.notesNotSaved"));
  };
  const notesWriter = createNotesWriter(deps.saveNotes ?? (async () => undefined), notesLost);
  const titles = createTitleSync(deps.renameMeeting ?? (async () => undefined), report, deps.titleDebounceMs);
  const panelNotes = createPanelNotes();
  // The meeting the service made of this recording, once it said so.
  let hadMeetingThisSession: string | null = null;

  let state = initialState();
  const listeners = new Set<() => void>();
  let lineId = 0;
  const nextId = () => ++lineId;
  let recordingPath: string | null = null;
  let sessionScope: { orgName: string; projectName: string } | null = null;
  let unlisten: Unlisten | null = null;
  // True from just before audio_start until the stop: the events of this session are handled.
  let live = false;
  // The capture itself said it ended (its own "stopped").
  let captureEnded = false;
  let clock: ReturnType<typeof setInterval> | undefined;
  let clockBase = 0;
  let phase = IDLE;
  // The start under way, which ends with the stop when one came meanwhile; the stop under way.
  let startRun: Promise<void> | null = null;
  let stopRun: Promise<void> | null = null;
  const step = (event: PhaseEvent) => {
    const next = stepPhase(phase, event);
    phase = next.state;
    return next.action;
  };

  const set = (patch: Partial<PanelState>) => {
    const before = state;
    state = { ...state, ...patch };
    mirrorToStore(store, before, state);
    for (const l of [...listeners]) l();
  };

  const pill = (payload: PillRecordingState) => void sendEvent(shell, "pill:recording-state", payload);

  function runClock() {
    clearInterval(clock);
    clock = undefined;
    if (!state.hasSession || !state.isRecording || state.isPaused) return;
    clockBase = now() - state.elapsed * 1000;
    clock = setInterval(() => set({ elapsed: Math.floor((now() - clockBase) / 1000) }), 1000);
  }

  function apply(effects: Effect[]) {
    for (const e of effects) {
      if (e.type === "log") breadcrumb("audio", `audio_event ${e.event.kind}`, "info");
      else {
        const text = deps.t(e.key, e.reason === undefined ? undefined : { reason: e.reason });
        if (e.level === "error") deps.toast.error(text);
        else deps.toast.warning(text);
      }
    }
  }

  // While the meeting exists every change of the notes is written to it.
  function saveNotesToMeeting() {
    if (state.meetingId && sessionScope) notesWriter.write(sessionScope, state.meetingId, N.meetingNotes(state.notes));
  }

  function onAudioEvent(event: AudioEvent) {
    if (!live || !event || typeof event !== "object") return;
    if (event.kind === "stopped" && !event.from_service) captureEnded = true;
    const hadMeeting = state.meetingId;
    const { view, effects } = reduceAudioEvent(state, event, nextId);
    if (view !== state) set(view);
    apply(effects);
    if (!state.isRecording) runClock();
    if (state.meetingId !== hadMeeting && state.meetingId !== null) meetingAppeared(state.meetingId);
  }

  // The meeting exists from here on: what was written before it is saved to it now.
  function meetingAppeared(meetingId: string) {
    if (hadMeetingThisSession === null) meetingsChanged();
    hadMeetingThisSession = meetingId;
    if (!sessionScope) return;
    saveNotesToMeeting();
    titles.meeting(sessionScope, meetingId, state.title);
  }

  async function attach() {
    live = true;
    const off = await shell.listen<AudioEvent>("audio_event", onAudioEvent);
    // A stop may have come while the listener was being set up.
    if (live) unlisten = off;
    else off();
  }
  function detach() {
    live = false;
    unlisten?.();
    unlisten = null;
  }

  function start(): Promise<void> {
    if (phase.phase !== "idle") return Promise.resolve();
    set({ ...freshSessionView(), elapsed: 0, speakerLabels: {} });
    store.update("recording", { instantMeetingId: null, instantMeetingSpeakerLabels: {} });
    store.setInstantMeetingTranscript([]);
    const app = store.getSnapshot();
    const scope = deps.scope();
    const session = readySession({ authToken: app.authToken, orgName: scope.orgName, projectName: scope.projectName, provider: state.provider });
    if (!session) {
      deps.toast.error(deps.t("recording.notReady"));
      return Promise.resolve();
    }
    step("start");
    const run = begin(session, app.instantMeetingMeetingUrl).finally(() => {
      if (startRun === run) startRun = null;
    });
    startRun = run;
    return run;
  }

  async function begin(session: NonNullable<ReturnType<typeof readySession>>, meetingUrl: string | null) {
    const sessionId = uuid();
    set({ starting: true });
    try {
      const path = await shell.invoke<string>("audio_get_recording_path");
      recordingPath = path;
      const config = buildCaptureConfig({
        session,
        wsOrigin: deps.wsOrigin,
        sessionId,
        recordingPath: path,
        language: state.sourceLang,
        title: state.title,
        meetingUrl,
      });
      // The scope is known before the capture's first event can name the meeting.
      sessionScope = { orgName: session.orgName, projectName: session.projectName };
      hadMeetingThisSession = null;
      captureEnded = false;
      titles.begin(config.title);
      // Listen before the capture starts so that none of its first events is missed.
      await attach();
      // Stopped before the capture was even asked for: it never is.
      if (phase.stopWanted) throw new Error("stopped before the capture started");
      await shell.invoke("audio_start", { config });
    } catch (error) {
      detach();
      recordingPath = null;
      sessionScope = null;
      set({ hasSession: false, isRecording: false, starting: false });
      // A start the user's stop called off ends as stopped, without a word.
      if (step("startFailed") === "failed") {
        report(error, "[instant-meeting] audio start failed");
        deps.toast.error(errorText(error));
      }
      return;
    }
    if (step("started") === "stop") {
      // The start got through before the stop could call it off: stop it now, unannounced.
      set({ hasSession: true, isRecording: !captureEnded, starting: false });
      return runStop();
    }
    set({ hasSession: true, isRecording: true, starting: false });
    store.update("recording", { instantMeetingRecording: true });
    pill({ recording: true, startedAt: now() });
    runClock();
  }

  // One stop runs at a time; a stop during the start calls the start off.
  function stop(): Promise<void> {
    switch (step("stop")) {
      case "cancel":
        // The native side gives up a start still on its way when asked to stop.
        void shell.invoke("audio_stop").catch(() => breadcrumb("audio", "audio_stop failed on unmount", "warning"));
        return startRun ?? Promise.resolve();
      case "wait":
        return stopRun ?? startRun ?? Promise.resolve();
      case "stop":
        return runStop();
      default:
        return Promise.resolve();
    }
  }

  function runStop(): Promise<void> {
    const run = stopNow().finally(() => {
      step("stopped");
      if (stopRun === run) stopRun = null;
    });
    stopRun = run;
    return run;
  }

  async function stopNow() {
    const path = recordingPath;
    const meetingId = state.meetingId;
    const provider = state.provider;
    const title = state.title.trim() || null;
    const scope = sessionScope;
    const notes = panelNotes.atStop(state);
    // A title still waiting out its delay is written before the panel forgets it.
    titles.flush(state.title);
    // The capture's own word that the file is complete can come at any time after audio_stop;
    // listen for it first, apart from the panel's listener, which goes with the session.
    const waiter = path && !meetingId ? waitForFinalised(shell, deps.finaliseTimeoutMs ?? FINALISE_TIMEOUT_MS) : null;
    if (waiter) await waiter.ready;
    // A capture that ended by itself (its own "stopped", seen by the panel before or while the
    // waiter was attached) has finished the file, and audio_stop will not say so again.
    if (waiter && (captureEnded || !state.isRecording)) waiter.alreadyEnded();
    const finalised = waiter?.finalised ?? null;
    detach();
    clearInterval(clock);
    clock = undefined;
    try {
      await shell.invoke("audio_stop");
    } catch {
      breadcrumb("audio", "audio_stop failed on unmount", "warning");
    }
    if (path) deps.toast.success(deps.t("recording.saved", { path }));
    if (finalised && path && scope && deps.upload) {
      void uploadStopped(
        {
          upload: deps.upload,
          writeNotes: (s, id, list) => notesWriter.write(s, id, list),
          meetingsChanged,
          report,
          notesLost: () => deps.toast.error(deps.t("recording.notesNotSaved")),
        },
        { path, ...scope, provider, model: modelOverride(provider), title, finalised, notes },
      );
    } else {
      void finalised?.catch(() => undefined);
    }
    recordingPath = null;
    sessionScope = null;
    hadMeetingThisSession = null;
    set({ hasSession: false, isRecording: false, isPaused: false, elapsed: 0, speakerLabels: {}, ...N.noNotes() });
    // The pill hears the recording ended before the hud controller tells it the hud went away:
    // in the other order it would show itself for a moment between the two.
    pill({ recording: false, startedAt: null });
    store.update("recording", { instantMeetingRecording: false, instantMeetingId: null, instantMeetingNotes: [] });
    store.update("chat", { chatThread: [] });
  }

  function changeNotes(step: (s: N.NotesState) => N.NotesState) {
    const next = panelNotes.next(state, step);
    if (!next) return;
    const notesChanged = next.notes !== state.notes;
    set(next);
    if (notesChanged) saveNotesToMeeting();
  }

  function togglePause() {
    if (!state.hasSession) return;
    const paused = !state.isPaused;
    set({ isPaused: paused });
    runClock();
    pill({ recording: true, startedAt: paused ? null : now() - state.elapsed * 1000, paused, elapsedSeconds: state.elapsed });
  }

  async function rename(speakerId: string, name: string) {
    const trimmed = name.trim();
    if (!trimmed || !isSpeakerId(speakerId)) return;
    set({ speakerLabels: { ...state.speakerLabels, [speakerId]: trimmed } });
    try {
      await shell.invoke("audio_send_control", { message: { type: "speaker_labels", labels: { [speakerId]: trimmed } } });
    } catch (error) {
      report(error, "speaker-rename");
    }
  }

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    start,
    stop,
    togglePause,
    rename,
    setTitle(title) {
      set({ title });
      if (state.hasSession) titles.changed(title);
    },
    setProvider: (provider) => set({ provider, sourceLang: languageForProvider(provider, state.sourceLang) }),
    setLanguage: (sourceLang) => set({ sourceLang }),
    cycleTextSize: () => set({ textSize: NEXT_SIZE[state.textSize] }),
    setTranscribeEnabled: (transcribeEnabled) => set({ transcribeEnabled }),
    dismissHeadphonesHint: () => set({ showHeadphonesHint: false }),
    dismissLoopbackError: () => set({ loopbackError: null }),
    addNote: () => changeNotes((s) => N.addNote(s, state.hasSession && state.isRecording ? state.elapsed : 0, panelNotes.newKey())),
    editNote: (key) => changeNotes((s) => N.editNote(s, key)),
    saveNote: (key, text) => changeNotes((s) => N.saveNote(s, key, text)),
    draftNote: (key, text) => panelNotes.draft(key, text),
    cancelNoteEdit: (key) => changeNotes((s) => N.cancelNoteEdit(s, key)),
    deleteNote: (key) => changeNotes((s) => N.deleteNote(s, key)),
    dispose() {
      detach();
      clearInterval(clock);
      listeners.clear();
    },
  };
}

export type { TranscriptLine };
