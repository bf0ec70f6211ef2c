// The "splash" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  starting: "Starting Assistant...",
};

export type SplashTexts = typeof enUS;

const es: SplashTexts = {
  starting: "Iniciando el asistente...",
};

const fr: SplashTexts = {
  starting: "Démarrage de l'assistant...",
};

const de: SplashTexts = {
  starting: "Assistent wird gestartet...",
};

const ptBR: SplashTexts = {
  starting: "Iniciando o assistente...",
};

const hi: SplashTexts = {
  starting: "सहायक शुरू हो रहा है...",
};

export const splashTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
