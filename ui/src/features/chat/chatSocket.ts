// The assistant chat socket of one project. The cloud reads the token from the address's query;
// that address is therefore never logged or reported (the reporting scrubber cuts it out).
import { KeepaliveClient, type CloudSocketFactory, type SocketClose } from "../../api/cloudSocket";
import { ANSWER_TYPES, buildAnswer, failedAnswerText, type ChatAnswer } from "./answer";

export const CHAT_PING_MS = 240_000;

export interface ChatCallbacks {
  answer(answer: ChatAnswer): void;
  // A "stop" or "error" answer: the question is over.
  answerError(message: string): void;
  // The connection failed; the close that follows decides what happens next.
  error(message: string): void;
  close(close: SocketClose): void;
  received(type: string, message: Record<string, unknown>): void;
  malformed(data: unknown): void;
}

export interface ChatScope {
  origin: string;
  orgName: string;
  projectName: string;
}

export function chatUrl(scope: ChatScope, token: string): string {
  const e = encodeURIComponent;
  return `${scope.origin}/v1/${e(scope.orgName)}/projects/${e(scope.projectName)}/chat?access-token=${e(token)}`;
}

const isAnswerType = (t: unknown): t is string => typeof t === "string" && (ANSWER_TYPES as readonly string[]).includes(t);

export class ChatSocket extends KeepaliveClient {

  constructor(
    readonly scope: ChatScope,
    open: CloudSocketFactory,
    now: () => number = Date.now,
  ) {
    super({ open, pingEveryMs: CHAT_PING_MS, ping: () => ({ type: "ping", ts: now() }) });
  }

  connect(token: string, cb: ChatCallbacks): void {
    const deliver = (type: string, m: Record<string, unknown>) => {
      if (type === "stop" || type === "error") cb.answerError(failedAnswerText(m));
      else cb.answer(buildAnswer(m, type));
    };
    this.socket.connect(chatUrl(this.scope, token), {
      message: (m) => {
        // Status frames come many times a second while the cloud works; they are not logged.
        if (m.type === "status") return;
        cb.received(typeof m.type === "string" ? m.type : "(untyped)", m);
        if (isAnswerType(m.type)) return deliver(m.type, m);
        if (m.type === "messageEnd") return deliver(typeof m.response_type === "string" && m.response_type !== "" ? m.response_type : "answer", m);
      },
      close: (c) => cb.close(c),
      error: (message) => cb.error(message),
      malformed: (data) => cb.malformed(data),
    });
  }
}
