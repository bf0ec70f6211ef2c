// What the main window's root gate needs of its daemon client: whether it gave up waiting for a
// sign-in state, a retry, and a send function. The socket client plugs in behind this; until it is
// there, the link never connects and times out like a client whose daemon never answers.

import type { AppStore } from "../stores/appStore";

export const DAEMON_TIMEOUT_MS = 20_000;

export interface DaemonLink {
  start(): void;
  stop(): void;
  retry(): void;
  send(message: Record<string, unknown>): boolean;
  timedOut(): boolean;
  subscribe(listener: () => void): () => void;
}

export function createUnconnectedDaemonLink(store: AppStore, timeoutMs = DAEMON_TIMEOUT_MS): DaemonLink {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let out = false;
  let unsubscribe: (() => void) | undefined;
  const listeners = new Set<() => void>();
  const setOut = (v: boolean) => {
    if (out === v) return;
    out = v;
    for (const l of [...listeners]) l();
  };
  const arm = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      if (!store.getSnapshot().authResolved) setOut(true);
    }, timeoutMs);
  };
  return {
    start() {
      if (unsubscribe) return;
      // A sign-in state that arrives in time disarms the time-out.
      unsubscribe = store.subscribe(() => {
        if (store.getSnapshot().authResolved) clearTimeout(timer);
      });
      arm();
    },
    stop() {
      clearTimeout(timer);
      unsubscribe?.();
      unsubscribe = undefined;
    },
    retry() {
      setOut(false);
      arm();
    },
    send: () => false,
    timedOut: () => out,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
