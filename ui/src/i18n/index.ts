import i18next, { type i18n as I18n } from "i18next";
import { initReactI18next } from "react-i18next";
import de from "./locales/de";
import enUS from "./locales/en-US";
import es from "./locales/es";
import fr from "./locales/fr";
import hi from "./locales/hi";
import ptBR from "./locales/pt-BR";
import { chooseLanguage, FALLBACK_LANGUAGE, isLanguageCode, type LanguageCode } from "./languages";
import type { PreferencesStore } from "../stores/preferencesStore";

export * from "./languages";

export const resources = {
  "en-US": { translation: enUS },
  es: { translation: es },
  fr: { translation: fr },
  de: { translation: de },
  "pt-BR": { translation: ptBR },
  hi: { translation: hi },
};

export function createI18n(): I18n {
  const instance = i18next.createInstance();
  void instance.use(initReactI18next).init({
    resources,
    lng: FALLBACK_LANGUAGE,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: Object.keys(resources),
    // Texts go into text nodes, never markup: React escapes them, so i18next must not as well.
    interpolation: { escapeValue: false },
    initAsync: false,
  });
  return instance;
}

export const i18n = createI18n();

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
  await instance.changeLanguage(chosen);
  document.documentElement.lang = chosen;
  return chosen;
}

export async function switchLanguage(instance: I18n, preferences: PreferencesStore, code: LanguageCode): Promise<void> {
  await instance.changeLanguage(code);
  document.documentElement.lang = code;
  const regional = preferences.get("regional") ?? {};
  await Promise.all([
    preferences.set("language", code),
    preferences.set("regional", { ...regional, language: code, locale: code }),
  ]);
}
