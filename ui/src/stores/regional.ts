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

// The active organization or project as the profile names it: a record with a name, or none.
const scopeRef = (v: unknown) => v === null || v === undefined || (isObject(v) && typeof v.name === "string" && v.name !== "");

// The profile's `config` as it read: `sound` when it is a record whose organization and project
// read as such, and `members`, what of it read well. A write that starts from a config that did
// not read well would send the damage back, and where the cloud replaces the member it would wipe
// what the user has there.
export function readConfig(config: unknown): { sound: boolean; members: ProfileConfig } {
  if (!isObject(config)) return { sound: false, members: {} };
  const members: ProfileConfig = {};
  let sound = true;
  for (const [key, value] of Object.entries(config)) {
    if ((key === "lastOrg" || key === "lastProject") && !scopeRef(value)) sound = false;
    else members[key] = value;
  }
  return { sound, members };
}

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
  // Each write waits for the one before; a write that fails, its rollback too, still lets the next
  // one go, and no caller is handed a rejection (the failure is reported here).
  let writes: Promise<void> = Promise.resolve();
  const synced = new Set<string>();

  const write = () => {
    const job = writes.then(async () => {
      const regional = deps.prefs.get("regional") ?? {};
      try {
        await deps.putConfig({ ...readConfig(deps.profileConfig()).members, regional });
      } catch (error) {
        addBreadcrumb("api", "regional preferences save failed", "warning");
        captureError(error, { source: "regional" }, { message: "Failed to save regional preferences." });
        // What the profile still holds is what the other installations see: show that again.
        const kept = validRegional(readConfig(deps.profileConfig()).members.regional);
        if (Object.keys(kept).length > 0) await deps.prefs.set("regional", { ...regional, ...kept });
      }
    });
    writes = job.catch((error: unknown) => captureError(error, { source: "regional" }, { message: "Failed to put the profile's regional preferences back." }));
    return writes;
  };
  // Written without the user asking: only over a profile that read well.
  const writeOwn = () => (readConfig(deps.profileConfig()).sound ? write() : Promise.resolve());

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
        await writeOwn();
        return "local";
      }
      await deps.switchLanguage(await deps.systemLanguage());
      if (projectCurrency) await deps.prefs.set("regional", { ...(deps.prefs.get("regional") ?? {}), currency: projectCurrency });
      await writeOwn();
      return "system";
    },
  };
}
