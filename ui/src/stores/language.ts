// The interface's language as the preferences file keeps it: chosen at start (the stored one, else
// the system's), and switched by the user with the regional settings following.
import type { i18n as I18n } from "i18next";
import { chooseLanguage, FALLBACK_LANGUAGE, isLanguageCode, loadLanguage, type LanguageCode } from "../i18n";
import type { PreferencesStore } from "./preferencesStore";

export async function initializeLanguage(
  instance: I18n,
  preferences: PreferencesStore,
  systemLocale: () => Promise<string | null>,
): Promise<LanguageCode> {
  let chosen: LanguageCode = FALLBACK_LANGUAGE;
  try {
    await preferences.initialize();
    const stored = preferences.get("language");
    chosen = isLanguageCode(stored) ? stored : chooseLanguage(undefined, await systemLocale());
  } catch {
    chosen = FALLBACK_LANGUAGE;
  }
  try {
    await loadLanguage(instance, chosen);
  } catch {
    // Its chunk did not load: the page stays readable in the fallback.
    chosen = FALLBACK_LANGUAGE;
  }
  await instance.changeLanguage(chosen);
  document.documentElement.lang = chosen;
  return chosen;
}

export async function switchLanguage(instance: I18n, preferences: PreferencesStore, code: LanguageCode): Promise<void> {
  await loadLanguage(instance, code);
  await instance.changeLanguage(code);
  document.documentElement.lang = code;
  const regional = preferences.get("regional") ?? {};
  await Promise.all([
    preferences.set("language", code),
    preferences.set("regional", { ...regional, language: code, locale: code }),
  ]);
}
