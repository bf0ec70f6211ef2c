// The recording panel's session: start, the capture's events, pause and the clock, renaming,
// and stop. It lives outside React so the page's one recording survives the panel closing, and
// so its order of native calls can be checked without rendering.

import { i18n, type TextKey } from "../../i18n";
import type { Shell, Unlisten } from "../../shell";
import { send as sendEvent, type PillRecordingState } from "../../shell/events";
import type { AppStore } from "../../stores/appStore";
import { buildCaptureConfig, readySession } from "./captureConfig";
import { freshSessionView, reduceAudioEvent, type AudioEvent, type Effect, type SessionView } from "./audioEvents";
import { languageForProvider, MODEL, modelOverride, type Provider } from "./providers";
import { isSpeakerId, type TranscriptLine } from "./transcript";
import { waitForFinalised, type Finalised } from "./finalise";
import type { MeetingNote, MeetingScope } from "../../api/meetings";
import * as N from "./notes";
import { createNotesWriter, createTitleSync } from "./meetingSync";
import { meetingIdOf } from "./upload";
import "../../i18n/chunkTexts/recording";

export type TextSize = "small" | "medium" | "large";

export interface PanelState extends SessionView, N.NotesState {
  title: string;
  hasSession: boolean;
  starting: boolean;
  elapsed: number;
  sourceLang: string;
  model: string;
  provider: Provider;
  textSize: TextSize;
  transcribeEnabled: boolean;
  speakerLabels: Record<string, string>;
}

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

export interface StoppedRecording {
  path: string;
  orgName: string;
  projectName: string;
  provider: Provider;
  model: string | null;
  title: string | null;
  finalised: Promise<Finalised>;
  notes: MeetingNote[];
}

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

const NEXT_SIZE: Record<TextSize, TextSize> = { small: "medium", medium: "large", large: "small" };

export const FINALISE_TIMEOUT_MS = 30_000;

function initialState(): PanelState {
  return {
    ...freshSessionView(),
    ...N.noNotes(),
    title: i18n.t("recording.untitledMeeting"),
    hasSession: false,
    starting: false,
    elapsed: 0,
    sourceLang: "multi",
    model: MODEL,
    provider: "deepgram",
    textSize: "medium",
    transcribeEnabled: true,
    speakerLabels: {},
  };
}

// A native rejection as the user should read it.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return JSON.stringify(error);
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
  let noteKey = 0;
  let draft: { key: number; text: string } | null = null;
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
  let clock: ReturnType<typeof setInterval> | undefined;
  let clockBase = 0;

  const set = (patch: Partial<PanelState>) => {
    const before = state;
    state = { ...state, ...patch };
    mirror(before, state);
    for (const l of [...listeners]) l();
  };

  // The store carries what the other windows and the shell show of the recording.
  function mirror(before: PanelState, after: PanelState) {
    if (before.transcript.lines !== after.transcript.lines) store.setInstantMeetingTranscript(after.transcript.lines);
    const patch: Record<string, unknown> = {};
    if (before.speakerLabels !== after.speakerLabels) patch.instantMeetingSpeakerLabels = after.speakerLabels;
    if (before.isPaused !== after.isPaused) patch.instantMeetingPaused = after.isPaused;
    if (before.elapsed !== after.elapsed) patch.instantMeetingElapsed = after.elapsed;
    if (before.meetingId !== after.meetingId && after.meetingId !== null) patch.instantMeetingId = after.meetingId;
    if (before.notes !== after.notes) patch.instantMeetingNotes = after.notes;
    if (Object.keys(patch).length) store.update("recording", patch);
  }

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

  async function start() {
    if (state.starting || state.hasSession) return;
    set({ ...freshSessionView(), elapsed: 0, speakerLabels: {} });
    store.update("recording", { instantMeetingId: null, instantMeetingSpeakerLabels: {} });
    store.setInstantMeetingTranscript([]);
    const app = store.getSnapshot();
    const scope = deps.scope();
    const session = readySession({ authToken: app.authToken, orgName: scope.orgName, projectName: scope.projectName, provider: state.provider });
    if (!session) {
      deps.toast.error(deps.t("recording.notReady"));
      return;
    }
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
        meetingUrl: app.instantMeetingMeetingUrl,
      });
      // The scope is known before the capture's first event can name the meeting.
      sessionScope = { orgName: session.orgName, projectName: session.projectName };
      hadMeetingThisSession = null;
      titles.begin(config.title);
      // Listen before the capture starts so that none of its first events is missed.
      await attach();
      await shell.invoke("audio_start", { config });
      set({ hasSession: true, isRecording: true });
      store.update("recording", { instantMeetingRecording: true });
      pill({ recording: true, startedAt: now() });
      runClock();
    } catch (error) {
      detach();
      recordingPath = null;
      sessionScope = null;
      set({ hasSession: false, isRecording: false });
      report(error, "[instant-meeting] audio start failed");
      deps.toast.error(errorText(error));
    } finally {
      set({ starting: false });
    }
  }

  async function stop() {
    if (!state.hasSession) return;
    const path = recordingPath;
    const meetingId = state.meetingId;
    const provider = state.provider;
    const title = state.title.trim() || null;
    const scope = sessionScope;
    const open = draft && draft.key === state.editingNoteKey ? draft : null;
    const notes = N.meetingNotes(open ? N.saveNote(state, open.key, open.text).notes : state.notes);
    draft = null;
    // A title still waiting out its delay is written before the panel forgets it.
    titles.flush(state.title);
    // The capture's own word that the file is complete can come at any time after audio_stop;
    // listen for it first, apart from the panel's listener, which goes with the session.
    const waiter = path && !meetingId ? waitForFinalised(shell, deps.finaliseTimeoutMs ?? FINALISE_TIMEOUT_MS) : null;
    if (waiter) await waiter.ready;
    // A capture that ended by itself (its own "stopped", seen by the panel before or while the
    // waiter was attached) has finished the file, and audio_stop will not say so again.
    if (waiter && !state.isRecording) waiter.alreadyEnded();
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
      const recording: StoppedRecording = { path, ...scope, provider, model: modelOverride(provider), title, finalised, notes };
      void deps.upload(recording).then(
        (answer) => afterUpload(scope, answer, notes),
        (error) => {
          report(error, "post-stop-upload");
          // The failure itself is not shown; notes that now have no meeting to go to are.
          if (notes.length) deps.toast.error(deps.t("recording.notesNotSaved"));
        },
      );
    } else {
      void finalised?.catch(() => undefined);
    }
    recordingPath = null;
    sessionScope = null;
    hadMeetingThisSession = null;
    set({ hasSession: false, isRecording: false, isPaused: false, elapsed: 0, speakerLabels: {}, ...N.noNotes() });
    store.update("recording", { instantMeetingRecording: false, instantMeetingId: null, instantMeetingNotes: [] });
    store.update("chat", { chatThread: [] });
    pill({ recording: false, startedAt: null });
  }

  // The service made no meeting while the recording ran; the upload made one. The notes taken
  // during the recording belong to it (its title went with the upload).
  function afterUpload(scope: MeetingScope, answer: unknown, notes: MeetingNote[]) {
    const meetingId = meetingIdOf(answer);
    if (meetingId === null) {
      if (notes.length) notesLost(new Error("The upload's answer names no meeting: the recording's notes were not saved"), "post-stop-notes");
      return;
    }
    meetingsChanged();
    if (notes.length) notesWriter.write(scope, meetingId, notes);
  }

  function changeNotes(next: N.NotesState) {
    if (next.notes === state.notes && next.editingNoteKey === state.editingNoteKey) return;
    if (next.editingNoteKey !== state.editingNoteKey) draft = null;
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
    addNote: () => changeNotes(N.addNote(state, state.hasSession && state.isRecording ? state.elapsed : 0, ++noteKey)),
    editNote: (key) => changeNotes(N.editNote(state, key)),
    saveNote: (key, text) => changeNotes(N.saveNote(state, key, text)),
    draftNote: (key, text) => void (draft = { key, text }),
    cancelNoteEdit: (key) => changeNotes(N.cancelNoteEdit(state, key)),
    deleteNote: (key) => changeNotes(N.deleteNote(state, key)),
    dispose() {
      detach();
      clearInterval(clock);
      listeners.clear();
    },
  };
}

export type { TranscriptLine };
