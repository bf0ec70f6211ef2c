// The daemon's socket protocol as the windows use it: where it listens, the envelope, the first
// message, and how a received frame is read.

import type { Incoming, IncomingType, Outgoing } from "./messages";

export const PRIMARY_PORT = 8769;
export const FALLBACK_PORT = 8779;
export const daemonUrl = (port: number) => `ws://127.0.0.1:${port}`;

// The daemon closes a connection that did not authenticate with this code.
export const UNAUTHORIZED = 4401;

export const RECONNECT_DELAY_INITIAL = 1000;
export const RECONNECT_DELAY_MAX = 30_000;

// No message of the catalogue comes near this; a bigger frame is dropped unread.
export const MAX_FRAME_CHARS = 1 << 20;

// A frame as read off the wire, before its type is looked up.
export type Message = { type: string; [member: string]: unknown };

export const authMessage = (token: string): Outgoing<"auth"> => ({ type: "auth", token });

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

// One handler per message type of the catalogue, each given the message of its own type.
export type HandlerTable<C> = { readonly [T in IncomingType]?: (message: Incoming<T>, context: C) => void };

// A type the window does not handle is ignored.
export function dispatch<C>(table: HandlerTable<C>, message: Message, context: C): void {
  if (!Object.prototype.hasOwnProperty.call(table, message.type)) return;
  const handler = table[message.type as IncomingType] as ((m: Message, c: C) => void) | undefined;
  handler?.(message, context);
}
