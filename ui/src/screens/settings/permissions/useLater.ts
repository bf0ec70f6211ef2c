import { useCallback, useEffect, useRef } from "react";

export const RECHECK_AFTER_OPEN_MS = 2000;

// Runs a function once a settings page has had time to change something; every run still waiting
// is called off when the tab goes.
export function useLater(): (fn: () => void) => void {
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);
  return useCallback((fn: () => void) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      fn();
    }, RECHECK_AFTER_OPEN_MS);
    timers.current.add(timer);
  }, []);
}
