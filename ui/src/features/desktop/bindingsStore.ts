// The key bindings with the user's overrides, kept in the preferences under `shortcuts` by action
// id. Read, change one, reset one or all; what is read is always the defaults with the whole
// overrides over them.

import { useSyncExternalStore } from "react";
import type { PreferencesStore } from "../../stores/preferencesStore";
import { pagePreferences } from "../../stores/pageStores";
import { effectiveBindings, platformOf, type ActionId, type Binding, type Bindings, type Platform } from "./keyBindings";

export function pagePlatform(): Platform {
  return platformOf(typeof navigator === "undefined" ? "" : navigator.userAgent);
}

export interface BindingsStore {
  read(): Bindings;
  update(id: ActionId, binding: Binding): Promise<void>;
  reset(id: ActionId): Promise<void>;
  resetAll(): Promise<void>;
  subscribe(listener: () => void): () => void;
}

export function createBindingsStore(prefs: PreferencesStore, platform: Platform): BindingsStore {
  // Read anew only when the stored overrides change, so a snapshot keeps its identity.
  let seen: unknown;
  let bindings: Bindings | undefined;
  const read = () => {
    const overrides = prefs.get("shortcuts");
    if (!bindings || overrides !== seen) {
      seen = overrides;
      bindings = effectiveBindings(overrides, platform);
    }
    return bindings;
  };
  const overrides = () => ({ ...(prefs.get("shortcuts") ?? {}) });
  return {
    read,
    update: (id, binding) => prefs.set("shortcuts", { ...overrides(), [id]: { modifiers: [...binding.modifiers], key: binding.key } }),
    reset(id) {
      const next = overrides();
      delete next[id];
      return prefs.set("shortcuts", next);
    },
    resetAll: () => prefs.set("shortcuts", {}),
    // The stored overrides may arrive after the first read (the file loads once per page).
    subscribe(listener) {
      let live = true;
      void prefs.initialize().then(() => live && listener());
      const off = prefs.subscribe(listener);
      return () => {
        live = false;
        off();
      };
    },
  };
}

let page: BindingsStore | undefined;
let pageOf: PreferencesStore | undefined;
// The page's bindings, over the page's preferences.
export function pageBindings(): BindingsStore {
  const prefs = pagePreferences();
  if (!page || pageOf !== prefs) {
    pageOf = prefs;
    page = createBindingsStore(prefs, pagePlatform());
  }
  return page;
}

export function useKeyBindings(store: BindingsStore = pageBindings()): Bindings {
  return useSyncExternalStore(store.subscribe, store.read, store.read);
}
