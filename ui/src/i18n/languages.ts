export const LANGUAGES = [
  { code: "en-US", name: "English", nativeName: "English" },
  { code: "es", name: "Spanish", nativeName: "Español" },
  { code: "fr", name: "French", nativeName: "Français" },
  { code: "de", name: "German", nativeName: "Deutsch" },
  { code: "pt-BR", name: "Portuguese (Brazil)", nativeName: "Português (Brasil)" },
  { code: "hi", name: "Hindi", nativeName: "हिन्दी" },
] as const;

export type LanguageCode = (typeof LANGUAGES)[number]["code"];
export const FALLBACK_LANGUAGE: LanguageCode = "en-US";

export const isLanguageCode = (v: unknown): v is LanguageCode => LANGUAGES.some((l) => l.code === v);

// The stored choice wins; else the system locale when it is one of ours. The stored default
// "en" is no code, so a fresh install follows the system.
export function chooseLanguage(stored: unknown, systemLocale: string | null | undefined): LanguageCode {
  if (isLanguageCode(stored)) return stored;
  // A locale that is itself one of the codes ("pt-BR") is that language; otherwise its language
  // part ("de" of "de-AT") when that is one.
  const locale = systemLocale ?? "";
  if (isLanguageCode(locale)) return locale;
  const head = locale.split("-")[0];
  return isLanguageCode(head) ? head : FALLBACK_LANGUAGE;
}
