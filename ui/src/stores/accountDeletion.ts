import { useSyncExternalStore } from "react";
import { onPageReset } from "../lib/pageReset";

// Set while an account deletion hands over organizations and deletes the account: the onboarding
// redirect must not act on the half-changed profile in between.
let running = false;
const listeners = new Set<() => void>();

export const accountDeletionRunning = (): boolean => running;

export function setAccountDeletionRunning(value: boolean): void {
  if (running === value) return;
  running = value;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const useAccountDeletionRunning = (): boolean => useSyncExternalStore(subscribe, accountDeletionRunning);

onPageReset(() => setAccountDeletionRunning(false));
