import { useCallback, useRef, useSyncExternalStore } from "react";
import type { AppState } from "./appState";
import { frameStore } from "./frameStore";
import type { AppStore } from "./createAppStore";

export * from "./createAppStore";

// One store per page; components and features reach it through this surface.
export const appStore: AppStore = frameStore;

// Re-renders only when the selected value changes by identity.
export function useAppStore<T>(selector: (s: AppState) => T, store: AppStore = appStore): T {
  const get = useCallback(() => selector(store.getSnapshot()), [selector, store]);
  return useSyncExternalStore(store.subscribe, get, get);
}

const shallowEqual = (a: object, b: object) => {
  const ka = Object.keys(a);
  if (ka.length !== Object.keys(b).length) return false;
  return ka.every((k) => Object.is((a as Record<string, unknown>)[k], (b as Record<string, unknown>)[k]));
};

// For a selector that builds an object of several fields: re-renders only when one of them changes.
export function useAppStoreShallow<T extends object>(selector: (s: AppState) => T, store: AppStore = appStore): T {
  const last = useRef<T | undefined>(undefined);
  const get = useCallback(() => {
    const next = selector(store.getSnapshot());
    if (last.current !== undefined && shallowEqual(last.current, next)) return last.current;
    last.current = next;
    return next;
  }, [selector, store]);
  return useSyncExternalStore(store.subscribe, get, get);
}
