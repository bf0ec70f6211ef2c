// What the main window's root gate needs of its daemon client: whether it gave up waiting for a
// sign-in state, a retry, and the socket's channel (send, listeners, requests).
import type { DaemonChannel } from "./bus";

export interface DaemonLink extends DaemonChannel {
  start(): void;
  stop(): void;
  retry(): void;
  timedOut(): boolean;
  subscribe(listener: () => void): () => void;
}
