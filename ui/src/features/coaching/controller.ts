// Live coaching for the meeting being recorded: one coaching socket, reconnected without end with
// a jittered back-off, and its state kept in the hud's store for the coach tab.
import { createBackoff, type CloudSocketFactory, type SocketClose } from "../../api/cloudSocket";
import type { AppStore } from "../../stores/appStore";
import { CoachingSocket, type CoachingCallbacks, type Sentiment } from "./coachingSocket";
import { effectCheck, type Diagnose } from "./diagnostics";

export const COACHING_UNAVAILABLE = "Coaching unavailable";

export type { CoachingItem } from "../../stores/appState";

export interface AssistantInputs {
  meetingId: string | null;
  orgName: string | null;
  projectName: string | null;
  hasToken: boolean;
}

export interface CoachingDeps {
  store: AppStore;
  origin: string;
  open: CloudSocketFactory;
  token(): string | null;
  diagnose: Diagnose;
  random?: () => number;
}

export interface CoachingController {
  update(inputs: AssistantInputs): void;
  retry(): void;
  stop(): void;
}

export const sameInputs = (a: AssistantInputs | undefined, b: AssistantInputs) =>
  !!a && a.meetingId === b.meetingId && a.orgName === b.orgName && a.projectName === b.projectName && a.hasToken === b.hasToken;

export const complete = (i: AssistantInputs): i is AssistantInputs & { meetingId: string; orgName: string; projectName: string } =>
  Boolean(i.meetingId && i.orgName && i.projectName && i.hasToken);

export function createCoachingController(deps: CoachingDeps): CoachingController {
  const { store, diagnose } = deps;
  const backoff = createBackoff(deps.random ?? Math.random);
  let inputs: AssistantInputs | undefined;
  let socket: CoachingSocket | undefined;

  const teardown = () => {
    backoff.cancel();
    socket?.disconnect();
    socket = undefined;
  };

  const callbacks = (s: CoachingSocket): CoachingCallbacks => ({
    ready() {
      backoff.reset(true);
      store.update("coaching", { coachingStatus: "ready", coachingErrorMessage: null });
    },
    sentiment: (sentiment: Sentiment) => store.update("coaching", { coachingSentiment: sentiment }),
    data: (coaching_type, coaching_text) =>
      store.update("coaching", (st) => ({ coachingItems: [...st.coachingItems, { id: st.coachingItems.length, coaching_type, coaching_text }] })),
    error: (message) => diagnose("error", { message }, "←"),
    received: (type, message) => diagnose(type || "(untyped)", message, "←"),
    malformed: () => diagnose("error", { message: "unparsable message ignored" }, "←"),
    close(close: SocketClose) {
      if (socket !== s) return;
      const streak = backoff.closed(close);
      diagnose("socket-closed", { ...close, upgradeFailureStreak: streak, attempt: backoff.attempt }, "✕");
      store.update("coaching", { coachingStatus: "error", coachingErrorMessage: COACHING_UNAVAILABLE });
      backoff.schedule(attemptNow);
    },
  });

  function attemptNow() {
    const s = socket;
    const meetingId = s?.meetingId;
    if (!s || !meetingId) return;
    const token = deps.token();
    diagnose("reconnect-attempt", { attempt: backoff.attempt, hasToken: token !== null }, "session");
    if (!token) {
      store.update("coaching", { coachingStatus: "error", coachingErrorMessage: COACHING_UNAVAILABLE });
      return backoff.schedule(attemptNow);
    }
    store.update("coaching", { coachingStatus: "connecting" });
    s.connect(meetingId, token, callbacks(s));
  }

  return {
    update(next) {
      if (sameInputs(inputs, next)) return;
      teardown();
      inputs = next;
      diagnose("effect-check", effectCheck(next), "session");
      if (!complete(next)) return;
      const token = deps.token();
      if (!token) return;
      store.update("coaching", { coachingStatus: "idle", coachingErrorMessage: null, coachingSentiment: null, coachingItems: [] });
      backoff.reset(true);
      const s = new CoachingSocket({ origin: deps.origin, orgName: next.orgName, projectName: next.projectName }, deps.open);
      socket = s;
      diagnose("session-start", { meetingId: next.meetingId, orgName: next.orgName, projectName: next.projectName }, "session");
      store.update("coaching", { coachingStatus: "connecting" });
      s.connect(next.meetingId, token, callbacks(s));
    },
    retry() {
      if (!socket) return;
      backoff.cancel();
      backoff.reset();
      attemptNow();
    },
    stop() {
      teardown();
      inputs = undefined;
    },
  };
}
