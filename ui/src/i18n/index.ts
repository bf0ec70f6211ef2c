import i18next, { type i18n as I18n } from "i18next";
import { initReactI18next } from "react-i18next";
import enUS, { type CoreTexts, type ScreenNamespace, type ScreenTexts, type Texts } from "./locales/en-US";
import { FALLBACK_LANGUAGE, LANGUAGES, type LanguageCode } from "./languages";

export * from "./languages";

// The fallback's texts come with the page; every other language is a chunk of its own, fetched
// when it is chosen, so that the first paint does not wait for five languages nobody reads.
const languageModules: Record<LanguageCode, () => Promise<{ default: CoreTexts }>> = {
  "en-US": () => import("./locales/reference"),
  es: () => import("./locales/es"),
  fr: () => import("./locales/fr"),
  de: () => import("./locales/de"),
  "pt-BR": () => import("./locales/pt-BR"),
  hi: () => import("./locales/hi"),
};

export async function languageTexts(code: LanguageCode): Promise<CoreTexts> {
  return (await languageModules[code]()).default;
}

// Adds the language's texts to the instance unless it has them already.
export async function loadLanguage(instance: I18n, code: LanguageCode): Promise<void> {
  if (instance.hasResourceBundle(code, "translation")) return;
  instance.addResourceBundle(code, "translation", await languageTexts(code), true, true);
}

// A screen's reference texts come with the screen's chunk rather than with the page (the other
// languages' chunks carry every namespace): the screen's module adds them when it loads, to every
// instance there is and to each one made later.
const screenTexts: Partial<ScreenTexts> = {};
const instances = new Set<I18n>();

export function addScreenTexts<N extends ScreenNamespace>(name: N, texts: ScreenTexts[N]): void {
  if (screenTexts[name] !== undefined) return;
  screenTexts[name] = texts;
  for (const instance of instances) instance.addResourceBundle(FALLBACK_LANGUAGE, "translation", { [name]: texts }, true, false);
}

export function createI18n(): I18n {
  const instance = i18next.createInstance();
  instances.add(instance);
  void instance.use(initReactI18next).init({
    resources: { [FALLBACK_LANGUAGE]: { translation: { ...enUS, ...screenTexts } } },
    lng: FALLBACK_LANGUAGE,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: LANGUAGES.map((l) => l.code),
    // Texts go into text nodes, never markup: React escapes them, so i18next must not as well.
    interpolation: { escapeValue: false },
    initAsync: false,
  });
  return instance;
}

export const i18n = createI18n();

// Every text's key, as `t()` takes it: "common.retry", "signIn.codeSentTo", ...
type Leaves<T, P extends string = ""> = {
  [K in keyof T & string]: T[K] extends string ? `${P}${K}` : Leaves<T[K], `${P}${K}.`>;
}[keyof T & string];
export type TextKey = Leaves<Texts>;
