// Live coaching for the meeting being recorded: one coaching socket, reconnected without end with
// a jittered back-off, and its state kept in the hud's store for the coach tab.
import { jittered, nextDelay, RECONNECT_FIRST_MS, upgradeFailed, type CloudSocketFactory, type SocketClose } from "../../api/cloudSocket";
import type { AppStore } from "../../stores/appStore";
import { CoachingSocket, type CoachingCallbacks, type Sentiment } from "./coachingSocket";
import { effectCheck, type Diagnose } from "./diagnostics";

export const COACHING_UNAVAILABLE = "Coaching unavailable";

export interface CoachingItem {
  id: number;
  coaching_type: string;
  coaching_text: string;
}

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
  const random = deps.random ?? Math.random;
  const { store, diagnose } = deps;
  let inputs: AssistantInputs | undefined;
  let socket: CoachingSocket | undefined;
  let attempt = 0;
  let delay = RECONNECT_FIRST_MS;
  let streak = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;

  const cancel = () => {
    clearTimeout(timer);
    timer = undefined;
  };
  const teardown = () => {
    cancel();
    socket?.disconnect();
    socket = undefined;
  };

  const callbacks = (s: CoachingSocket): CoachingCallbacks => ({
    ready() {
      attempt = 0;
      delay = RECONNECT_FIRST_MS;
      streak = 0;
      store.setState({ coachingStatus: "ready", coachingErrorMessage: null });
    },
    sentiment: (sentiment: Sentiment) => store.setState({ coachingSentiment: sentiment }),
    data: (coaching_type, coaching_text) =>
      store.setState((st) => ({ coachingItems: [...st.coachingItems, { id: st.coachingItems.length, coaching_type, coaching_text }] })),
    error: (message) => diagnose("error", { message }, "←"),
    received: (type, message) => diagnose(type || "(untyped)", message, "←"),
    malformed: () => diagnose("error", { message: "unparsable message ignored" }, "←"),
    close(close: SocketClose) {
      if (socket !== s) return;
      streak = upgradeFailed(close) ? streak + 1 : 0;
      diagnose("socket-closed", { ...close, upgradeFailureStreak: streak, attempt }, "✕");
      store.setState({ coachingStatus: "error", coachingErrorMessage: COACHING_UNAVAILABLE });
      schedule();
    },
  });

  const attemptNow = () => {
    const s = socket;
    const meetingId = s?.meetingId;
    if (!s || !meetingId) return;
    const token = deps.token();
    diagnose("reconnect-attempt", { attempt, hasToken: token !== null }, "session");
    if (!token) {
      store.setState({ coachingStatus: "error", coachingErrorMessage: COACHING_UNAVAILABLE });
      return schedule();
    }
    store.setState({ coachingStatus: "connecting" });
    s.connect(meetingId, token, callbacks(s));
  };

  function schedule() {
    cancel();
    const wait = jittered(delay, random);
    delay = nextDelay(delay);
    attempt += 1;
    timer = setTimeout(() => {
      timer = undefined;
      attemptNow();
    }, wait);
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
      store.setState({ coachingStatus: "idle", coachingErrorMessage: null, coachingSentiment: null, coachingItems: [] });
      attempt = 0;
      delay = RECONNECT_FIRST_MS;
      streak = 0;
      const s = new CoachingSocket({ origin: deps.origin, orgName: next.orgName, projectName: next.projectName }, deps.open);
      socket = s;
      diagnose("session-start", { meetingId: next.meetingId, orgName: next.orgName, projectName: next.projectName }, "session");
      store.setState({ coachingStatus: "connecting" });
      s.connect(next.meetingId, token, callbacks(s));
    },
    retry() {
      if (!socket) return;
      cancel();
      attempt = 0;
      delay = RECONNECT_FIRST_MS;
      attemptNow();
    },
    stop() {
      teardown();
      inputs = undefined;
    },
  };
}
