// The web application's own preferences, in the shell's key-value store. Each window keeps its own
// copy; a write changes only its field in what is stored now, so windows never undo each other.

import type { Store } from "../shell";
import { addBreadcrumb } from "../lib/reporting";
import type { RegionalPreferences } from "../lib/format";
import { isObject } from "../lib/isObject";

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


export interface PreferencesStore {
  // Neither ever rejects: a failure leaves the store's own breadcrumb and the page runs on.
  initialize(): Promise<void>;
  get<K extends keyof Preferences>(key: K): Preferences[K];
  snapshot(): Preferences;
  set<K extends keyof Preferences>(key: K, value: Preferences[K]): Promise<void>;
  // The same, saying whether the file was read (once per page, the same answer to every caller)
  // or the member written, for what keeps a member of its own and reports its failures itself.
  load(): Promise<boolean>;
  save<K extends keyof Preferences>(key: K, value: Preferences[K]): Promise<boolean>;
  getWindowGeometry(key: string): WindowGeometry | undefined;
  setWindowGeometry(key: string, value: WindowGeometry): Promise<void>;
  subscribe(listener: () => void): () => void;
}

// `whole` with the member at the path replaced, the objects on the way made as needed.
function withMember(whole: unknown, at: readonly string[], value: unknown): unknown {
  if (at.length === 0) return value;
  const [name, ...rest] = at;
  const object = isObject(whole) ? whole : {};
  return { ...object, [name!]: withMember(object[name!], rest, value) };
}

export function createPreferencesStore(open: () => Promise<Store>): PreferencesStore {
  let prefs = defaultPreferences();
  let loading: Promise<boolean> | undefined;
  let store: Promise<Store> | undefined;
  let writes: Promise<void> = Promise.resolve();
  const listeners = new Set<() => void>();

  const storeOnce = () => (store ??= open());
  const stored = async (s: Store) => {
    const value = await s.get<unknown>(PREFERENCES_KEY);
    return isObject(value) ? value : undefined;
  };

  // What was set while the file was still being read: newer than the file, so it stays.
  let setDuringLoad: { at: string[]; value: unknown }[] | undefined = [];
  const load = () =>
    (loading ??= (async () => {
      try {
        const value = await stored(await storeOnce());
        if (value) {
          let merged: Preferences = { ...prefs, ...value };
          for (const w of setDuringLoad ?? []) merged = withMember(merged, w.at, w.value) as Preferences;
          prefs = merged;
        }
        return true;
      } catch {
        addBreadcrumb("preferences", "app preferences load failed", "warning");
        return false;
      } finally {
        setDuringLoad = undefined;
      }
    })());

  // Only the member being set is written, in one step of the shell's store: another window's
  // change to any other member, made at the same moment, is kept.
  const persist = (at: string[], value: unknown) => {
    // One write at a time, so this window's changes land in the order it made them.
    const written = writes.then(async () => {
      try {
        const s = await storeOnce();
        // The file may have been changed outside the program since it was read.
        await s.reload().catch(() => undefined);
        await s.setAt(PREFERENCES_KEY, at, value);
        return true;
      } catch {
        addBreadcrumb("preferences", "app preferences save failed", "warning");
        return false;
      }
    });
    writes = written.then(() => undefined);
    return written;
  };

  const apply = (next: Preferences, at: string[], value: unknown) => {
    prefs = next;
    setDuringLoad?.push({ at, value });
    for (const l of [...listeners]) l();
    return persist(at, value);
  };
  // A stored geometry that is no map (null, a number) holds no position.
  const geometry = (): Record<string, WindowGeometry> => (isObject(prefs.windowGeometry) ? prefs.windowGeometry : {});
  const save: PreferencesStore["save"] = (key, value) => apply({ ...prefs, [key]: value }, [key as string], value);

  return {
    initialize: () => load().then(() => undefined),
    load,
    get: (key) => prefs[key],
    snapshot: () => prefs,
    set: (key, value) => save(key, value).then(() => undefined),
    save,
    getWindowGeometry: (key) => {
      const entry: unknown = geometry()[key];
      return isObject(entry) ? (entry as WindowGeometry) : undefined;
    },
    setWindowGeometry: (key, value) =>
      apply({ ...prefs, windowGeometry: { ...geometry(), [key]: value } }, ["windowGeometry", key], value).then(() => undefined),
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
