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
  deps.store.clearMeetingChat();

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
        deps.store.addMeetingAnswer({ role: "quor", text: answer.think, timestamp: now(), answer });
      },
      answerError(message) {
        deps.store.addMeetingAnswer({ role: "quor", text: message, timestamp: now() });
      },
      error: () => undefined,
      received: () => undefined,
      malformed: () => undefined,
      close(close) {
        if (stopped) return;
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
      return true;
    },
    stop() {
      stopped = true;
      backoff.cancel();
      socket.disconnect();
    },
  };
}
