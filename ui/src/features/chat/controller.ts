// The ask tab's chat: one socket per meeting, a new session id for every connection, and a limited
// number of reconnects (fewer once the upgrade itself keeps failing) before it gives up.
import { createBackoff, type CloudSocketFactory, type SocketClose } from "../../api/cloudSocket";
import type { AppStore } from "../../stores/appStore";
import { complete, sameInputs, type AssistantInputs } from "../coaching/controller";
import { effectCheck, type Diagnose } from "../coaching/diagnostics";
import type { ChatAnswer } from "./answer";
import { ChatSocket, type ChatCallbacks } from "./chatSocket";

export const CHAT_UNAVAILABLE = "Chat unavailable";
export const ATTEMPTS = 8;
export const ATTEMPTS_AFTER_UPGRADE_FAILURE = 2;

export interface ChatDeps {
  store: AppStore;
  origin: string;
  open: CloudSocketFactory;
  token(): string | null;
  diagnose: Diagnose;
  // Shown by the main window as an error toast.
  reportError(message: string): void;
  random?: () => number;
  uuid?: () => string;
  now?: () => number;
}

export interface ChatController {
  update(inputs: AssistantInputs): void;
  // False when there is no chat to ask (its inputs are incomplete or it gave up).
  ask(text: string): boolean;
  stop(): void;
}

// The answer ends the stream the ask tab started.
export function appendAnswer(store: AppStore, answer: ChatAnswer, now = Date.now()): void {
  store.update("chat", (s) => ({
    chatThread: [...s.chatThread, { role: "quor", text: answer.think, timestamp: now, answer }],
    chatStreaming: false,
    chatStreamBuffer: "",
  }));
}

// A stream that will get no answer ends without a message.
export const endStream = (store: AppStore) => {
  if (store.getSnapshot().chatStreaming) store.update("chat", { chatStreaming: false, chatStreamBuffer: "" });
};

export function createChatController(deps: ChatDeps): ChatController {
  const uuid = deps.uuid ?? (() => crypto.randomUUID());
  const now = deps.now ?? Date.now;
  const { store, diagnose } = deps;
  const backoff = createBackoff(deps.random ?? Math.random);
  let inputs: AssistantInputs | undefined;
  let socket: ChatSocket | undefined;
  let meetingId = "";
  let sessionId = "";

  const teardown = () => {
    backoff.cancel();
    socket?.disconnect();
    socket = undefined;
  };
  const giveUp = () => {
    teardown();
    endStream(store);
    diagnose("error", { message: CHAT_UNAVAILABLE }, "session");
    deps.reportError(CHAT_UNAVAILABLE);
  };

  const callbacks = (s: ChatSocket): ChatCallbacks => ({
    answer(answer) {
      backoff.reset(true);
      appendAnswer(store, answer, now());
    },
    answerError(message) {
      diagnose("error", { message }, "←");
      endStream(store);
      deps.reportError(message);
    },
    error(message) {
      diagnose("error", { message }, "←");
      deps.reportError(message);
    },
    received: (type, message) => diagnose(type, message, "←"),
    malformed: () => diagnose("error", { message: "unparsable message ignored" }, "←"),
    close(close: SocketClose) {
      if (socket !== s) return;
      const limit = backoff.closed(close) > 0 ? ATTEMPTS_AFTER_UPGRADE_FAILURE : ATTEMPTS;
      diagnose("socket-closed", close, "✕");
      if (backoff.attempt >= limit) return giveUp();
      backoff.schedule(() => {
        const token = deps.token();
        if (!token) return giveUp();
        connect(s, token);
      });
    },
  });

  function connect(s: ChatSocket, token: string) {
    sessionId = uuid();
    diagnose("session-start", { sessionId, meetingId, orgName: s.scope.orgName, projectName: s.scope.projectName, attempt: backoff.attempt }, "session");
    s.connect(token, callbacks(s));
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
      meetingId = next.meetingId;
      backoff.reset(true);
      const s = new ChatSocket({ origin: deps.origin, orgName: next.orgName, projectName: next.projectName }, deps.open, now);
      socket = s;
      connect(s, token);
    },
    ask(text) {
      if (!socket) return false;
      diagnose("ask", { message: text }, "→");
      // Built when written: a question queued across a reconnect goes out on the new session.
      socket.send(() => ({ session_id: sessionId, message: text, active_skill: "meeting", additional_context: { meeting_id: meetingId } }));
      return true;
    },
    stop() {
      teardown();
      inputs = undefined;
    },
  };
}
