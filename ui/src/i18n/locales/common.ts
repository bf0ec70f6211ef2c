// The "common" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  loading: "Loading...",
  routeLoading: "Loading…",
  copied: "Copied!",
  retry: "Retry",
  logOut: "Log Out",
  copyDetails: "Copy details",
  saveFailed: "Couldn't save your changes. Please try again.",
  somethingWrong: "Something went wrong. Please try again.",
  daemonNotConnected: "Not connected to daemon. Please wait a moment and try again.",
  justNow: "just now",
  ago: {
    yr: "{{count}}yr ago",
    mo: "{{count}}mo ago",
    wk: "{{count}}wk ago",
    d: "{{count}}d ago",
    h: "{{count}}h ago",
    m: "{{count}}m ago",
  },
};

export type CommonTexts = typeof enUS;

const es: CommonTexts = {
  loading: "Cargando...",
  routeLoading: "Cargando…",
  copied: "¡Copiado!",
  retry: "Reintentar",
  logOut: "Cerrar sesión",
  copyDetails: "Copiar detalles",
  saveFailed: "No se pudieron guardar los cambios. Inténtalo de nuevo.",
  somethingWrong: "Algo salió mal. Inténtalo de nuevo.",
  daemonNotConnected: "No hay conexión con el servicio local. Espera un momento e inténtalo de nuevo.",
  justNow: "justo ahora",
  ago: {
    yr: "hace {{count}} a",
    mo: "hace {{count}} mes.",
    wk: "hace {{count}} sem.",
    d: "hace {{count}} d",
    h: "hace {{count}} h",
    m: "hace {{count}} min",
  },
};

const fr: CommonTexts = {
  loading: "Chargement...",
  routeLoading: "Chargement…",
  copied: "Copié !",
  retry: "Réessayer",
  logOut: "Se déconnecter",
  copyDetails: "Copier les détails",
  saveFailed: "Impossible d'enregistrer vos modifications. Veuillez réessayer.",
  somethingWrong: "Un problème est survenu. Veuillez réessayer.",
  daemonNotConnected: "Pas de connexion au service local. Patientez un instant puis réessayez.",
  justNow: "à l'instant",
  ago: {
    yr: "il y a {{count}} a",
    mo: "il y a {{count}} mois",
    wk: "il y a {{count}} sem.",
    d: "il y a {{count}} j",
    h: "il y a {{count}} h",
    m: "il y a {{count}} min",
  },
};

const de: CommonTexts = {
  loading: "Wird geladen...",
  routeLoading: "Wird geladen…",
  copied: "Kopiert!",
  retry: "Erneut versuchen",
  logOut: "Abmelden",
  copyDetails: "Details kopieren",
  saveFailed: "Deine Änderungen konnten nicht gespeichert werden. Bitte versuche es erneut.",
  somethingWrong: "Etwas ist schiefgelaufen. Bitte versuche es erneut.",
  daemonNotConnected: "Keine Verbindung zum lokalen Dienst. Bitte warte einen Moment und versuche es erneut.",
  justNow: "gerade eben",
  ago: {
    yr: "vor {{count}} J.",
    mo: "vor {{count}} Mon.",
    wk: "vor {{count}} Wo.",
    d: "vor {{count}} T.",
    h: "vor {{count}} Std.",
    m: "vor {{count}} Min.",
  },
};

const ptBR: CommonTexts = {
  loading: "Carregando...",
  routeLoading: "Carregando…",
  copied: "Copiado!",
  retry: "Tentar novamente",
  logOut: "Sair",
  copyDetails: "Copiar detalhes",
  saveFailed: "Não foi possível salvar suas alterações. Tente novamente.",
  somethingWrong: "Algo deu errado. Tente novamente.",
  daemonNotConnected: "Sem conexão com o serviço local. Aguarde um momento e tente novamente.",
  justNow: "agora mesmo",
  ago: {
    yr: "há {{count}} a",
    mo: "há {{count}} mes.",
    wk: "há {{count}} sem.",
    d: "há {{count}} d",
    h: "há {{count}} h",
    m: "há {{count}} min",
  },
};

const hi: CommonTexts = {
  loading: "लोड हो रहा है...",
  routeLoading: "लोड हो रहा है…",
  copied: "कॉपी हो गया!",
  retry: "फिर से कोशिश करें",
  logOut: "लॉग आउट",
  copyDetails: "विवरण कॉपी करें",
  saveFailed: "आपके बदलाव सहेजे नहीं जा सके। कृपया फिर से कोशिश करें।",
  somethingWrong: "कुछ गलत हो गया। कृपया फिर से कोशिश करें।",
  daemonNotConnected: "लोकल सेवा से कनेक्शन नहीं है। कृपया थोड़ा रुककर फिर से कोशिश करें।",
  justNow: "अभी-अभी",
  ago: {
    yr: "{{count}} वर्ष पहले",
    mo: "{{count}} माह पहले",
    wk: "{{count}} सप्ताह पहले",
    d: "{{count}} दिन पहले",
    h: "{{count}} घंटे पहले",
    m: "{{count}} मिनट पहले",
  },
};

export const commonTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
