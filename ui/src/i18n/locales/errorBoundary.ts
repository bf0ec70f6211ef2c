// The "errorBoundary" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  title: "Something went wrong",
  tryAgain: "Try Again",
  logOut: "Log out",
  showDetails: "Show details",
  hideDetails: "Hide details",
  copyError: "Copy error",
};

export type ErrorBoundaryTexts = typeof enUS;

const es: ErrorBoundaryTexts = {
  title: "Algo salió mal",
  tryAgain: "Intentar de nuevo",
  logOut: "Cerrar sesión",
  showDetails: "Mostrar detalles",
  hideDetails: "Ocultar detalles",
  copyError: "Copiar error",
};

const fr: ErrorBoundaryTexts = {
  title: "Une erreur s'est produite",
  tryAgain: "Réessayer",
  logOut: "Se déconnecter",
  showDetails: "Afficher les détails",
  hideDetails: "Masquer les détails",
  copyError: "Copier l'erreur",
};

const de: ErrorBoundaryTexts = {
  title: "Etwas ist schiefgelaufen",
  tryAgain: "Erneut versuchen",
  logOut: "Abmelden",
  showDetails: "Details anzeigen",
  hideDetails: "Details ausblenden",
  copyError: "Fehler kopieren",
};

const ptBR: ErrorBoundaryTexts = {
  title: "Algo deu errado",
  tryAgain: "Tentar novamente",
  logOut: "Sair",
  showDetails: "Mostrar detalhes",
  hideDetails: "Ocultar detalhes",
  copyError: "Copiar erro",
};

const hi: ErrorBoundaryTexts = {
  title: "कुछ गलत हो गया",
  tryAgain: "फिर से कोशिश करें",
  logOut: "लॉग आउट",
  showDetails: "विवरण दिखाएँ",
  hideDetails: "विवरण छिपाएँ",
  copyError: "त्रुटि कॉपी करें",
};

export const errorBoundaryTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
