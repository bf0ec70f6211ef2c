// The "bootstrap" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  title: "Could not load your account",
  body: "We couldn't reach the server to load your account details. Check your connection and try again.",
};

export type BootstrapTexts = typeof enUS;

const es: BootstrapTexts = {
  title: "No se pudo cargar tu cuenta",
  body: "No pudimos contactar con el servidor para cargar los datos de tu cuenta. Revisa tu conexión e inténtalo de nuevo.",
};

const fr: BootstrapTexts = {
  title: "Impossible de charger votre compte",
  body: "Nous n'avons pas pu joindre le serveur pour charger les informations de votre compte. Vérifiez votre connexion et réessayez.",
};

const de: BootstrapTexts = {
  title: "Dein Konto konnte nicht geladen werden",
  body: "Der Server war nicht erreichbar, um deine Kontodaten zu laden. Prüfe deine Verbindung und versuche es erneut.",
};

const ptBR: BootstrapTexts = {
  title: "Não foi possível carregar sua conta",
  body: "Não conseguimos acessar o servidor para carregar os dados da sua conta. Verifique sua conexão e tente novamente.",
};

const hi: BootstrapTexts = {
  title: "आपका खाता लोड नहीं हो सका",
  body: "आपके खाते का विवरण लोड करने के लिए सर्वर तक नहीं पहुँच सके। अपना कनेक्शन जाँचें और फिर से कोशिश करें।",
};

export const bootstrapTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
