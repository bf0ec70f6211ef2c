// What the main window's root gate needs of its daemon client: whether it gave up waiting for a
// sign-in state, a retry, and a send function.

export interface DaemonLink {
  start(): void;
  stop(): void;
  retry(): void;
  send(message: Record<string, unknown>): boolean;
  timedOut(): boolean;
  subscribe(listener: () => void): () => void;
}
