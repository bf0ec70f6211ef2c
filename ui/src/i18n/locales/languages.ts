// The "languages" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  "en-US": "English",
  es: "Español",
  fr: "Français",
  de: "Deutsch",
  "pt-BR": "Português (Brasil)",
  hi: "हिन्दी",
};

export type LanguagesTexts = typeof enUS;

const es: LanguagesTexts = {
  "en-US": "English",
  es: "Español",
  fr: "Français",
  de: "Deutsch",
  "pt-BR": "Português (Brasil)",
  hi: "हिन्दी",
};

const fr: LanguagesTexts = {
  "en-US": "English",
  es: "Español",
  fr: "Français",
  de: "Deutsch",
  "pt-BR": "Português (Brasil)",
  hi: "हिन्दी",
};

const de: LanguagesTexts = {
  "en-US": "English",
  es: "Español",
  fr: "Français",
  de: "Deutsch",
  "pt-BR": "Português (Brasil)",
  hi: "हिन्दी",
};

const ptBR: LanguagesTexts = {
  "en-US": "English",
  es: "Español",
  fr: "Français",
  de: "Deutsch",
  "pt-BR": "Português (Brasil)",
  hi: "हिन्दी",
};

const hi: LanguagesTexts = {
  "en-US": "English",
  es: "Español",
  fr: "Français",
  de: "Deutsch",
  "pt-BR": "Português (Brasil)",
  hi: "हिन्दी",
};

export const languagesTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
