// The Regional tab's choices and how they are labelled: languages by their English names, each
// named in the display language; countries by their names in the interface language.

import { LANGUAGES, type LanguageCode } from "../../../i18n/languages";

export const COUNTRIES = ["US", "GB", "CA", "AU", "DE", "FR", "ES", "IT", "BR", "MX", "AR", "IN", "JP", "CN", "KR", "RU", "SA", "AE", "ZA", "NG", "TR"] as const;

export const CURRENCIES: readonly [string, string][] = [
  ["USD", "USD ($)"],
  ["EUR", "EUR (€)"],
  ["GBP", "GBP (£)"],
  ["JPY", "JPY (¥)"],
  ["CAD", "CAD (C$)"],
  ["AUD", "AUD (A$)"],
  ["INR", "INR (₹)"],
  ["BRL", "BRL (R$)"],
  ["TRY", "TRY (₺)"],
];

const FLAGS: Record<LanguageCode, string> = { "en-US": "🇺🇸", es: "🇪🇸", fr: "🇫🇷", de: "🇩🇪", "pt-BR": "🇧🇷", hi: "🇮🇳" };

// "pt-BR" reads as "pt" and "en-US" as "en".
export function shortLanguage(code: string): string {
  if (code === "pt-BR") return "pt";
  if (code === "en-US") return "en";
  return code;
}

// The language the language names are written in; English where names in the interface language
// would not read well.
export function displayLanguage(code: string): string {
  const short = shortLanguage(code);
  return short === "tr" || short === "hi" ? "en" : short;
}

const upperFirst = (s: string) => (s ? s[0]!.toLocaleUpperCase() + s.slice(1) : s);

function displayName(type: "language" | "region", locale: string, code: string): string | undefined {
  try {
    return new Intl.DisplayNames([locale], { type }).of(code);
  } catch {
    return undefined;
  }
}

export function languageOptions(interfaceLanguage: string): { value: LanguageCode; label: string }[] {
  const locale = displayLanguage(interfaceLanguage);
  return [...LANGUAGES]
    .sort((a, b) => a.name.localeCompare(b.name, "en"))
    .map((l) => ({ value: l.code, label: `${FLAGS[l.code]} ${upperFirst(displayName("language", locale, l.code) ?? l.name)}` }));
}

export function countryOptions(interfaceLanguage: string): { value: string; label: string }[] {
  const locale = shortLanguage(interfaceLanguage);
  return COUNTRIES.map((c) => ({ value: c as string, label: displayName("region", locale, c) ?? c })).sort((a, b) => a.label.localeCompare(b.label, locale));
}
