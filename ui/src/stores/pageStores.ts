// The page's preferences and what is kept in them, one of each per window page.
import type { QueryClient } from "@tanstack/react-query";
import { shell } from "../shell";
import { onPageReset } from "../lib/pageReset";
import { chooseLanguage, FALLBACK_LANGUAGE, i18n } from "../i18n";
import type { Me } from "../api/account";
import { keys } from "../api/keys";
import { platformClient } from "../api/clients";
import { createPreferencesStore, PREFERENCES_FILE, type PreferencesStore } from "./preferencesStore";
import { switchLanguage } from "./language";
import { createRegionalSync, type RegionalSync } from "./regional";
import { createTaskDefaultsStore, type TaskDefaultsStore } from "./taskDefaults";

let preferences: PreferencesStore | undefined;
export const pagePreferences = () => (preferences ??= createPreferencesStore(() => shell().store(PREFERENCES_FILE)));

let taskDefaults: TaskDefaultsStore | undefined;
export const pageTaskDefaults = () => (taskDefaults ??= createTaskDefaultsStore(pagePreferences()));

let regional: RegionalSync | undefined;
onPageReset(() => {
  preferences = undefined;
  taskDefaults = undefined;
  regional = undefined;
});
export function pageRegional(queries: QueryClient): RegionalSync {
  return (regional ??= createRegionalSync({
    prefs: pagePreferences(),
    profileConfig: () => queries.getQueryData<Me>(keys.me())?.config,
    // The answer may be empty (204): the cached profile takes what was sent, and the profile is
    // read again, rather than being replaced by an empty record.
    async putConfig(config) {
      try {
        await platformClient.unwrap<Me>(platformClient.put({ url: "/v1/me", body: { config } }));
        queries.setQueryData<Me>(keys.me(), (me) => (me ? { ...me, config: { ...me.config, ...config } } : me));
      } finally {
        void queries.invalidateQueries({ queryKey: keys.me() });
      }
    },
    switchLanguage: (code) => switchLanguage(i18n, pagePreferences(), code),
    systemLanguage: async () => {
      try {
        return chooseLanguage(undefined, await shell().facilities.locale());
      } catch {
        return FALLBACK_LANGUAGE;
      }
    },
  }));
}
