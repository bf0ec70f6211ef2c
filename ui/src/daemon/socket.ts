// What the clients need of a WebSocket; the page's own is the default, tests inject their own.
import type { Outgoing } from "./messages";

export const OPEN = 1;

export interface SocketLike {
  readonly readyState: number;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: { code: number }) => void) | null;
  onerror: ((event: unknown) => void) | null;
  send(data: string): void;
  close(code?: number): void;
}

export type SocketFactory = (url: string) => SocketLike;

export const browserSocket: SocketFactory = (url) => new WebSocket(url) as unknown as SocketLike;

export type Timer = ReturnType<typeof setTimeout>;

// Writes the message when the socket is open; there is no queue, so anything else is dropped.
export function sendOn(socket: SocketLike | undefined, message: Outgoing): boolean {
  if (!socket || socket.readyState !== OPEN) return false;
  try {
    socket.send(JSON.stringify(message));
    return true;
  } catch {
    return false;
  }
}
