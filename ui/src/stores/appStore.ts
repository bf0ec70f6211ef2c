import { useCallback, useSyncExternalStore } from "react";
import { defaultAppState, type AppState, type ChatMessage } from "./appState";

export type Listener = () => void;

// Runs a callback before the next repaint; tests pass their own.
export type FrameScheduler = (callback: () => void) => void;

const nextFrame: FrameScheduler = (cb) =>
  typeof requestAnimationFrame === "function" ? void requestAnimationFrame(() => cb()) : void setTimeout(cb, 16);

export interface AppStore {
  getSnapshot(): AppState;
  subscribe(listener: Listener): () => void;
  setState(patch: Partial<AppState> | ((s: AppState) => Partial<AppState>)): void;
  reset(): void;
  // The three high-rate writes: state changes at once, listeners hear of it once per frame.
  appendChatToken(token: string): void;
  setAudioLevel(level: number): void;
  setInstantMeetingTranscript(transcript: unknown[]): void;
  // Actions of the frame itself.
  setActivePanel(panel: string | null): void;
  // The recording panel, with the meeting address the daemon asked for (none otherwise).
  openInstantMeeting(meetingUrl: string | null): void;
  closeInstantMeeting(): void;
  addChatMessage(message: ChatMessage): void;
  // The daemon link: connected means the daemon's state is "ok", disconnected "offline".
  setConnected(connected: boolean): void;
  // Signed out this way also counts as a resolved sign-in state without a token.
  setLoggedIn(loggedIn: boolean): void;
}

export function createAppStore(frame: FrameScheduler = nextFrame): AppStore {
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
  const setState: AppStore["setState"] = (patch) => {
    const p = typeof patch === "function" ? patch(state) : patch;
    replace({ ...state, ...p }, false);
  };

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setState,
    reset: () => replace(defaultAppState(), false),
    appendChatToken: (token) => replace({ ...state, chatStreamBuffer: state.chatStreamBuffer + token }, true),
    setAudioLevel: (level) => replace({ ...state, audioLevel: level }, true),
    setInstantMeetingTranscript: (transcript) => replace({ ...state, instantMeetingTranscript: transcript }, true),
    setActivePanel: (panel) => setState({ activePanel: panel }),
    openInstantMeeting: (meetingUrl) =>
      setState((s) => ({
        instantMeetingOpen: true,
        instantMeetingMeetingUrl: meetingUrl,
        instantMeetingOpenRequestId: s.instantMeetingOpenRequestId + 1,
      })),
    closeInstantMeeting: () => setState({ instantMeetingOpen: false }),
    addChatMessage: (message) => setState((s) => ({ chatThread: [...s.chatThread, message] })),
    // A back-off closes many times while the daemon is away: only a change notifies.
    setConnected: (connected) => {
      const statusState = connected ? "ok" : "offline";
      if (state.connected !== connected || state.statusState !== statusState) setState({ connected, statusState });
    },
    setLoggedIn: (loggedIn) => setState(loggedIn ? { loggedIn } : { loggedIn, authResolved: true, authToken: null }),
  };
}

// One store per page.
export const appStore = createAppStore();

// Re-renders only when the selected value changes by identity.
export function useAppStore<T>(selector: (s: AppState) => T, store: AppStore = appStore): T {
  const get = useCallback(() => selector(store.getSnapshot()), [selector, store]);
  return useSyncExternalStore(store.subscribe, get, get);
}
