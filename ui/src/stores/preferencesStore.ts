// The web application's own preferences, in the shell's key-value store. Each window keeps its own
// copy; a write changes only its field in what is stored now, so windows never undo each other.

import type { Store } from "../shell";
import { addBreadcrumb } from "../lib/reporting";
import type { RegionalPreferences } from "../lib/format";

export const PREFERENCES_FILE = "app-preferences.json";
export const PREFERENCES_KEY = "preferences";

export interface TaskDefaults {
  priority: string;
  dueDate: string;
}

export type WindowGeometry = { x: number; y: number } | { width: number; height: number };

export interface Preferences {
  language: string;
  regional: RegionalPreferences | null;
  taskDefaults: TaskDefaults | null;
  windowGeometry: Record<string, WindowGeometry>;
  shortcuts: Record<string, unknown>;
  // Fields written by other versions are kept as they are.
  [other: string]: unknown;
}

export const defaultPreferences = (): Preferences => ({
  language: "en",
  regional: null,
  taskDefaults: null,
  windowGeometry: {},
  shortcuts: {},
});

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

export interface PreferencesStore {
  initialize(): Promise<void>;
  get<K extends keyof Preferences>(key: K): Preferences[K];
  snapshot(): Preferences;
  set<K extends keyof Preferences>(key: K, value: Preferences[K]): Promise<void>;
  getWindowGeometry(key: string): WindowGeometry | undefined;
  setWindowGeometry(key: string, value: WindowGeometry): Promise<void>;
  subscribe(listener: () => void): () => void;
}

export function createPreferencesStore(open: () => Promise<Store>): PreferencesStore {
  let prefs = defaultPreferences();
  let loading: Promise<void> | undefined;
  let store: Promise<Store> | undefined;
  let writes: Promise<void> = Promise.resolve();
  const listeners = new Set<() => void>();

  const storeOnce = () => (store ??= open());
  const stored = async (s: Store) => {
    const value = await s.get<unknown>(PREFERENCES_KEY);
    return isObject(value) ? value : undefined;
  };

  const initialize = () =>
    (loading ??= (async () => {
      try {
        const value = await stored(await storeOnce());
        if (value) prefs = { ...prefs, ...value };
      } catch {
        addBreadcrumb("preferences", "app preferences load failed", "warning");
      }
    })());

  type Change = (current: Record<string, unknown>) => Record<string, unknown>;
  const persist = (change: Change) => {
    // One write at a time, so two quick sets in this window cannot interleave their reloads.
    writes = writes.then(async () => {
      try {
        const s = await storeOnce();
        await s.reload().catch(() => undefined);
        const current = (await stored(s)) ?? { ...prefs };
        await s.set(PREFERENCES_KEY, change(current));
      } catch {
        addBreadcrumb("preferences", "app preferences save failed", "warning");
      }
    });
    return writes;
  };

  const apply = (next: Preferences, change: Change) => {
    prefs = next;
    for (const l of [...listeners]) l();
    return persist(change);
  };
  const set: PreferencesStore["set"] = (key, value) =>
    apply({ ...prefs, [key]: value }, (current) => ({ ...current, [key]: value }));

  return {
    initialize,
    get: (key) => prefs[key],
    snapshot: () => prefs,
    set,
    getWindowGeometry: (key) => prefs.windowGeometry[key],
    setWindowGeometry: (key, value) =>
      apply({ ...prefs, windowGeometry: { ...prefs.windowGeometry, [key]: value } }, (current) => ({
        ...current,
        windowGeometry: { ...(isObject(current.windowGeometry) ? current.windowGeometry : {}), [key]: value },
      })),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
