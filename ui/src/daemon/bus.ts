// The received messages of one window's socket, to whoever listens for a type, and requests that
// wait for a reply of a given type. Handler tables see every message first; the bus is for
// components and requests that come and go.

import type { Incoming, IncomingType, Outgoing, OutgoingMessages, OutgoingType, Send } from "./messages";
import type { Message } from "./protocol";

export type MessageListener<T extends IncomingType> = (message: Incoming<T>) => void;
export type Subscribe = <T extends IncomingType>(type: T, listener: MessageListener<T>) => () => void;

export interface MessageBus {
  emit(message: Message): void;
  on: Subscribe;
}

export function createMessageBus(): MessageBus {
  const listeners = new Map<string, Set<(m: Message) => void>>();
  return {
    emit(message) {
      const set = listeners.get(message.type);
      if (!set) return;
      for (const l of [...set]) l(message);
    },
    on(type, listener) {
      const set = listeners.get(type) ?? new Set();
      listeners.set(type, set);
      const l = listener as unknown as (m: Message) => void;
      set.add(l);
      return () => {
        set.delete(l);
        if (set.size === 0) listeners.delete(type);
      };
    },
  };
}

// A type whose message has no members besides "type".
type Bare = { [T in OutgoingType]: keyof OutgoingMessages[T] extends never ? T : never }[OutgoingType];

export interface DaemonChannel {
  send: Send;
  on: Subscribe;
  // The next message of the reply type after the request went out; null at once when it could not
  // be sent (no open socket), and null after the time-out.
  request<R extends IncomingType>(message: Outgoing | Bare, replyType: R, timeoutMs: number): Promise<Incoming<R> | null>;
}

export const LOG_TAIL_TIMEOUT_MS = 2000;

// The daemon's recent log, for a report; empty when it could not be asked or did not answer in time.
export async function requestLogTail(channel: Pick<DaemonChannel, "request">): Promise<string> {
  const reply = await channel.request("app:get-log-tail", "app:log-tail", LOG_TAIL_TIMEOUT_MS);
  return typeof reply?.log === "string" ? reply.log : "";
}

export function daemonChannel(send: Send, on: Subscribe): DaemonChannel {
  return {
    send,
    on,
    request(message, replyType, timeoutMs) {
      const outgoing = (typeof message === "string" ? { type: message } : message) as Outgoing;
      return new Promise((resolve) => {
        let timer: ReturnType<typeof setTimeout> | undefined;
        const done = (reply: Incoming<typeof replyType> | null) => {
          clearTimeout(timer);
          off();
          resolve(reply);
        };
        // Listening before sending: a reply cannot come before it is awaited.
        const off = on(replyType, (reply) => done(reply));
        if (!send(outgoing)) return done(null);
        timer = setTimeout(() => done(null), timeoutMs);
      });
    },
  };
}

// A window without a socket: nothing is sent and nothing arrives.
export const offlineChannel: DaemonChannel = daemonChannel(() => false, () => () => undefined);
