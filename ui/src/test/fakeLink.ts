// A daemon link for the gate's own tests: it never connects, and gives up after the time-out
// unless a sign-in state arrives, as the socket client does with a daemon that never answers.
import type { DaemonLink } from "../daemon/link";
import { offlineChannel } from "../daemon/bus";
import type { AppStore } from "../stores/appStore";

export const DAEMON_TIMEOUT_MS = 20_000;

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
    ...offlineChannel,
    start() {
      if (unsubscribe) return;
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
    timedOut: () => out,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
