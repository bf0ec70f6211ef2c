// The regional preferences kept in step with the cloud profile: the page's preferences file holds
// them, the profile's `config.regional` mirrors them so another installation starts from the same
// formats. At sign-in the profile's valid members win; with none there, what this installation has
// (or, on a fresh one, the system's language and the project's currency) is written to the profile.

import { isLanguageCode, type LanguageCode } from "../i18n/languages";
import { addBreadcrumb, captureError } from "../lib/reporting";
import type { RegionalPreferences } from "../lib/format";
import type { PreferencesStore } from "./preferencesStore";
import { isObject } from "../lib/isObject";

export const REGIONAL_CHOICES = {
  dateFormat: ["MM/DD/YYYY", "DD/MM/YYYY", "YYYY-MM-DD"],
  firstDay: ["sunday", "monday", "saturday"],
  timeFormat: ["12h", "24h"],
  numberFormat: ["1,234.56", "1.234,56", "1 234.56"],
  currencyPosition: ["before", "after"],
} as const satisfies Partial<Record<keyof RegionalPreferences, readonly string[]>>;

// What every formatter uses where the preferences say nothing.
export const DEFAULT_REGIONAL: Required<RegionalPreferences> = {
  locale: "en-US",
  language: "en-US",
  country: "US",
  dateFormat: "MM/DD/YYYY",
  firstDay: "sunday",
  timeFormat: "12h",
  numberFormat: "1,234.56",
  currency: "USD",
  currencyPosition: "before",
};

const FREE_TEXT = ["locale", "country", "currency"] as const;

// Only the members a formatter can use: anything else in the profile is left out.
export function validRegional(raw: unknown): RegionalPreferences {
  if (!isObject(raw)) return {};
  const out: RegionalPreferences = {};
  for (const key of FREE_TEXT) {
    const v = raw[key];
    if (typeof v === "string" && v.trim() !== "") out[key] = v;
  }
  if (isLanguageCode(raw.language)) out.language = raw.language;
  for (const [key, choices] of Object.entries(REGIONAL_CHOICES) as [keyof typeof REGIONAL_CHOICES, readonly string[]][]) {
    const v = raw[key];
    if (typeof v === "string" && choices.includes(v)) out[key] = v;
  }
  return out;
}

export type ProfileConfig = Record<string, unknown>;

export interface RegionalSyncDeps {
  prefs: PreferencesStore;
  // The cached profile's `config` as it is now (the write replaces its `regional` only).
  profileConfig(): ProfileConfig | undefined;
  // PUT /v1/me with this whole `config`.
  putConfig(config: ProfileConfig): Promise<unknown>;
  switchLanguage(code: LanguageCode): Promise<void>;
  // The operating system's interface language, as the language initialisation chooses it.
  systemLanguage(): Promise<LanguageCode>;
}

export interface RegionalSync {
  // Merges `changes` locally at once, then writes the result to the profile, one write at a time.
  update(changes: RegionalPreferences): Promise<void>;
  // Once per person (`personKey`): the profile's preferences or this installation's, whichever
  // the rule picks. `projectCurrency` is the currency of the profile's last project, if any.
  atSignIn(personKey: string, profileRegional: unknown, projectCurrency?: string): Promise<"profile" | "local" | "system" | "done">;
}

export function createRegionalSync(deps: RegionalSyncDeps): RegionalSync {
  let writes: Promise<void> = Promise.resolve();
  const synced = new Set<string>();

  const write = () => {
    writes = writes.then(async () => {
      const regional = deps.prefs.get("regional") ?? {};
      try {
        await deps.putConfig({ ...(deps.profileConfig() ?? {}), regional });
      } catch (error) {
        addBreadcrumb("api", "regional preferences save failed", "warning");
        captureError(error, { source: "regional" }, { message: "Failed to save regional preferences." });
        // What the profile still holds is what the other installations see: show that again.
        const kept = validRegional(deps.profileConfig()?.regional);
        if (Object.keys(kept).length > 0) await deps.prefs.set("regional", { ...regional, ...kept });
      }
    });
    return writes;
  };

  return {
    async update(changes) {
      await deps.prefs.initialize();
      await deps.prefs.set("regional", { ...(deps.prefs.get("regional") ?? {}), ...changes });
      return write();
    },
    async atSignIn(personKey, profileRegional, projectCurrency) {
      if (synced.has(personKey)) return "done";
      synced.add(personKey);
      await deps.prefs.initialize();
      const fromProfile = validRegional(profileRegional);
      if (Object.keys(fromProfile).length > 0) {
        const { language, ...rest } = fromProfile;
        await deps.prefs.set("regional", { ...(deps.prefs.get("regional") ?? {}), ...rest });
        if (language && isLanguageCode(language)) await deps.switchLanguage(language);
        return "profile";
      }
      if (deps.prefs.get("regional") !== null) {
        await write();
        return "local";
      }
      await deps.switchLanguage(await deps.systemLanguage());
      if (projectCurrency) await deps.prefs.set("regional", { ...(deps.prefs.get("regional") ?? {}), currency: projectCurrency });
      await write();
      return "system";
    },
  };
}
