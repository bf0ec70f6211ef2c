// The Ask tab's chat about one meeting, over the assistant's chat socket: a new session id per
// connection, limited reconnects (fewer once upgrades are refused), the thread in the store's
// meeting fields.

import { createBackoff, type CloudSocketFactory } from "../../api/cloudSocket";
import { ChatSocket } from "../../features/chat/chatSocket";
import { ATTEMPTS, ATTEMPTS_AFTER_UPGRADE_FAILURE, CHAT_UNAVAILABLE } from "../../features/chat/controller";
import type { AppStore } from "../../stores/appStore";

export interface MeetingChatDeps {
  store: Pick<AppStore, "addMeetingAnswer" | "setMeetingChatError" | "clearMeetingChat">;
  origin: string;
  open: CloudSocketFactory;
  token(): string | null;
  random?: () => number;
  uuid?: () => string;
  now?: () => number;
  // The answer a question gets when its socket drops before answering: the next connection is a
  // new session that knows nothing of it.
  lostText?: () => string;
}

export interface MeetingChat {
  ask(text: string): boolean;
  stop(): void;
}

export function startMeetingChat(deps: MeetingChatDeps, scope: { orgName: string; projectName: string }, meetingId: string): MeetingChat {
  const uuid = deps.uuid ?? (() => crypto.randomUUID());
  const now = deps.now ?? Date.now;
  const backoff = createBackoff(deps.random ?? Math.random);
  const socket = new ChatSocket({ origin: deps.origin, ...scope }, deps.open, now);
  let sessionId = "";
  let stopped = false;
  let gaveUp = false;
  let waiting = false;
  deps.store.clearMeetingChat();
  const answered = () => {
    waiting = false;
  };

  const giveUp = () => {
    gaveUp = true;
    socket.disconnect();
    deps.store.setMeetingChatError(CHAT_UNAVAILABLE);
  };
  const connect = () => {
    const token = deps.token();
    if (!token) return giveUp();
    sessionId = uuid();
    socket.connect(token, {
      answer(answer) {
        backoff.reset(true);
        answered();
        deps.store.addMeetingAnswer({ role: "quor", text: answer.think, timestamp: now(), answer });
      },
      answerError(message) {
        answered();
        deps.store.addMeetingAnswer({ role: "quor", text: message, timestamp: now() });
      },
      error: () => undefined,
      received: () => undefined,
      malformed: () => undefined,
      close(close) {
        if (stopped) return;
        if (waiting) {
          answered();
          deps.store.addMeetingAnswer({ role: "quor", text: deps.lostText?.() ?? "Something went wrong. Please try again.", timestamp: now() });
        }
        const limit = backoff.closed(close) > 0 ? ATTEMPTS_AFTER_UPGRADE_FAILURE : ATTEMPTS;
        if (backoff.attempt >= limit) return giveUp();
        backoff.schedule(connect);
      },
    });
  };
  connect();
  return {
    ask(text) {
      if (stopped || gaveUp) return false;
      socket.send(() => ({ session_id: sessionId, message: text, active_skill: "meeting", additional_context: { meeting_id: meetingId } }));
      waiting = true;
      return true;
    },
    stop() {
      stopped = true;
      backoff.cancel();
      socket.disconnect();
    },
  };
}
