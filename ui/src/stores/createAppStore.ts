// The page's shared state record behind a small surface: components and features read it through
// selectors and change it through the store's actions and group updates; replacing members at
// will (`setState`) is left to the daemon handlers and the frame (`FrameStore`).
import type { TranscriptLine } from "../shell/events";
import { defaultAppState, type AppState, type ChatMessage } from "./appState";

export type Listener = () => void;

// Runs a callback before the next repaint; tests pass their own.
export type FrameScheduler = (callback: () => void) => void;

const nextFrame: FrameScheduler = (cb) =>
  typeof requestAnimationFrame === "function" ? void requestAnimationFrame(() => cb()) : void setTimeout(cb, 16);

// The fields by purpose; a group update may change only its own group's fields.
export const APP_GROUPS = {
  link: ["connected", "statusState", "statusMessage", "statusToast"],
  session: ["phase", "meetingId", "sessionFile", "startedAt", "partial", "notes", "audioLevel"],
  signIn: ["loggedIn", "authResolved", "authToken", "authUser", "authError", "authErrorId", "authStep", "authMode", "authEmail", "authName", "authOtpSent", "authMfaRequired"],
  onboarding: [
    "onboardingStep",
    "onboardingOrgName",
    "onboardingProjectName",
    "brandKitCrawl",
    "selectedSellingStyleId",
    "selectedBuyerPersonaId",
    "selectedMethodologyId",
    "brandCategories",
    "conferencingProviders",
    "workAccountConnected",
    "workAccountError",
    "hudDryRunCompleted",
    "permissionsAcknowledged",
    "calendarError",
  ],
  settings: ["settings"],
  business: ["deals", "user", "agentChats"],
  chat: ["chatOpen", "chatThread", "chatStreaming", "chatStreamBuffer", "meetingChatThread", "meetingChatLoading", "meetingChatConnectionError"],
  coaching: ["coachingStatus", "coachingErrorMessage", "coachingSentiment", "coachingItems"],
  navigation: ["sidebarExpanded", "activePanel", "settingsNavContext", "settingsNavTab"],
  recording: [
    "instantMeetingOpenRequestId",
    "instantMeetingOpen",
    "instantMeetingRecording",
    "instantMeetingPaused",
    "instantMeetingElapsed",
    "instantMeetingId",
    "instantMeetingMeetingUrl",
    "instantMeetingTranscript",
    "instantMeetingSpeakerLabels",
    "instantMeetingNotes",
  ],
} as const satisfies Record<string, readonly (keyof AppState)[]>;

export type AppGroup = keyof typeof APP_GROUPS;

// Kept by `reset`: the daemon link's connection and the daemon's session state.
export const LINK_FIELDS = ["connected", "statusState", "phase", "meetingId", "sessionFile", "startedAt", "partial"] as const satisfies readonly (keyof AppState)[];
export type GroupState<G extends AppGroup> = Pick<AppState, (typeof APP_GROUPS)[G][number]>;
export type GroupPatch<G extends AppGroup> = Partial<GroupState<G>> | ((s: AppState) => Partial<GroupState<G>>);

export interface AppStore {
  getSnapshot(): AppState;
  subscribe(listener: Listener): () => void;
  // Changes fields of one group only; another group's field is refused.
  update<G extends AppGroup>(group: G, patch: GroupPatch<G>): void;
  // Every field to its default except the link's own (`LINK_FIELDS`).
  reset(): void;
  // The three high-rate writes: state changes at once, listeners hear of it once per frame.
  appendChatToken(token: string): void;
  setAudioLevel(level: number): void;
  setInstantMeetingTranscript(transcript: TranscriptLine[]): void;
  // Actions of the frame itself.
  setActivePanel(panel: string | null): void;
  // The settings view's group and tab, always set together.
  setSettingsNavTab(group: string, tab: string): void;
  // One member of the daemon settings mirror, shown at once (the send is the caller's).
  setSetting(key: keyof AppState["settings"], value: unknown): void;
  // The recording panel, with the meeting address the daemon asked for (none otherwise).
  openInstantMeeting(meetingUrl: string | null): void;
  closeInstantMeeting(): void;
  addChatMessage(message: ChatMessage): void;
  // A meeting's own assistant thread (the meeting screen's Ask tab): a question waits for its
  // answer; an answer or an error ends the wait.
  addMeetingQuestion(text: string, timestamp?: number): void;
  addMeetingAnswer(message: ChatMessage): void;
  setMeetingChatError(error: string | null): void;
  clearMeetingChat(): void;
  // The daemon link: connected means the daemon's state is "ok", disconnected "offline".
  setConnected(connected: boolean): void;
  // Signed out this way also counts as a resolved sign-in state without a token.
  setLoggedIn(loggedIn: boolean): void;
}

// The store as the daemon handlers and the frame see it: they may replace any member.
export interface FrameStore extends AppStore {
  setState(patch: Partial<AppState> | ((s: AppState) => Partial<AppState>)): void;
}

export function createAppStore(frame: FrameScheduler = nextFrame): FrameStore {
  let state = defaultAppState();
  const listeners = new Set<Listener>();
  let framePending = false;

  const notify = () => {
    for (const l of [...listeners]) l();
  };
  const replace = (next: AppState, coalesce: boolean) => {
    state = next;
    if (!coalesce) return notify();
    if (framePending) return;
    framePending = true;
    frame(() => {
      framePending = false;
      notify();
    });
  };
  const setState: FrameStore["setState"] = (patch) => {
    const p = typeof patch === "function" ? patch(state) : patch;
    replace({ ...state, ...p }, false);
  };

  const update: AppStore["update"] = (group, patch) => {
    const allowed: readonly string[] = APP_GROUPS[group];
    setState((s) => {
      const p = typeof patch === "function" ? patch(s) : patch;
      for (const key of Object.keys(p)) {
        if (!allowed.includes(key)) throw new Error(`${key} is not a field of the store's ${group} group`);
      }
      return p;
    });
  };

  return {
    getSnapshot: () => state,
    update,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setState,
    // The socket stays open across a sign-out: what the link itself reported (the connection and
    // the daemon's session) is kept, or the next sign-in would be offered offline.
    reset: () => {
      const kept: Partial<AppState> = {};
      for (const key of LINK_FIELDS) Object.assign(kept, { [key]: state[key] });
      replace({ ...defaultAppState(), ...kept }, false);
    },
    appendChatToken: (token) => replace({ ...state, chatStreamBuffer: state.chatStreamBuffer + token }, true),
    setAudioLevel: (level) => replace({ ...state, audioLevel: level }, true),
    setInstantMeetingTranscript: (transcript) => replace({ ...state, instantMeetingTranscript: transcript }, true),
    setActivePanel: (panel) => setState({ activePanel: panel }),
    setSettingsNavTab: (group, tab) => setState({ settingsNavContext: group, settingsNavTab: tab }),
    setSetting: (key, value) => setState((s) => ({ settings: { ...s.settings, [key]: value } })),
    openInstantMeeting: (meetingUrl) =>
      setState((s) => ({
        instantMeetingOpen: true,
        instantMeetingMeetingUrl: meetingUrl,
        instantMeetingOpenRequestId: s.instantMeetingOpenRequestId + 1,
      })),
    closeInstantMeeting: () => setState({ instantMeetingOpen: false }),
    addChatMessage: (message) => setState((s) => ({ chatThread: [...s.chatThread, message] })),
    addMeetingQuestion: (text, timestamp = Date.now()) =>
      setState((s) => ({ meetingChatThread: [...s.meetingChatThread, { role: "rep", text, timestamp }], meetingChatLoading: true })),
    addMeetingAnswer: (message) => setState((s) => ({ meetingChatThread: [...s.meetingChatThread, message], meetingChatLoading: false })),
    setMeetingChatError: (error) => setState({ meetingChatConnectionError: error, meetingChatLoading: false }),
    clearMeetingChat: () => setState({ meetingChatThread: [], meetingChatLoading: false, meetingChatConnectionError: null }),
    // A back-off closes many times while the daemon is away: only a change notifies.
    setConnected: (connected) => {
      const statusState = connected ? "ok" : "offline";
      if (state.connected !== connected || state.statusState !== statusState) setState({ connected, statusState });
    },
    setLoggedIn: (loggedIn) => setState(loggedIn ? { loggedIn } : { loggedIn, authResolved: true, authToken: null }),
  };
}
