// The daemon's socket protocol as the windows use it: where it listens, the envelope, the first
// message, and how a received frame is read.

export const PRIMARY_PORT = 8769;
export const FALLBACK_PORT = 8779;
export const daemonUrl = (port: number) => `ws://127.0.0.1:${port}`;

// The daemon closes a connection that did not authenticate with this code.
export const UNAUTHORIZED = 4401;

export const RECONNECT_DELAY_INITIAL = 1000;
export const RECONNECT_DELAY_MAX = 30_000;

// No message of the catalogue comes near this; a bigger frame is dropped unread.
export const MAX_FRAME_CHARS = 1 << 20;

export type Message = { type: string; [member: string]: unknown };
export type OutgoingMessage = Record<string, unknown> & { type: string };

export const authMessage = (token: string): OutgoingMessage => ({ type: "auth", token });

export type FrameProblem = "oversized" | "binary" | "unparsable" | "not-a-message";
export type ReadFrame = { message: Message } | { problem: FrameProblem };

// A frame is one JSON object with a text "type"; anything else is a problem of one of four kinds.
export function readFrame(data: unknown): ReadFrame {
  if (typeof data !== "string") return { problem: "binary" };
  if (data.length > MAX_FRAME_CHARS) return { problem: "oversized" };
  let value: unknown;
  try {
    value = JSON.parse(data);
  } catch {
    return { problem: "unparsable" };
  }
  if (!value || typeof value !== "object" || Array.isArray(value) || typeof (value as Message).type !== "string") {
    return { problem: "not-a-message" };
  }
  return { message: value as Message };
}

export type Handler<C> = (message: Message, context: C) => void;
export type HandlerTable<C> = Readonly<Record<string, Handler<C>>>;

// A type the window does not handle is ignored.
export function dispatch<C>(table: HandlerTable<C>, message: Message, context: C): void {
  const handler = Object.prototype.hasOwnProperty.call(table, message.type) ? table[message.type] : undefined;
  handler?.(message, context);
}
