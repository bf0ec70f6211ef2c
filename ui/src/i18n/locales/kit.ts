// The "kit" texts in the six languages (the shared components' own words); en-US is the reference,
// every other language has exactly its keys.

const enUS = {
  close: "Close",
  cancel: "Cancel",
  confirm: "Confirm",
  loading: "Loading…",
  errorTitle: "Something went wrong",
  retry: "Retry",
  moreActions: "More actions",
};

export type KitTexts = typeof enUS;

const es: KitTexts = {
  close: "Cerrar",
  cancel: "Cancelar",
  confirm: "Confirmar",
  loading: "Cargando…",
  errorTitle: "Algo salió mal",
  retry: "Reintentar",
  moreActions: "Más acciones",
};

const fr: KitTexts = {
  close: "Fermer",
  cancel: "Annuler",
  confirm: "Confirmer",
  loading: "Chargement…",
  errorTitle: "Un problème est survenu",
  retry: "Réessayer",
  moreActions: "Plus d'actions",
};

const de: KitTexts = {
  close: "Schließen",
  cancel: "Abbrechen",
  confirm: "Bestätigen",
  loading: "Wird geladen…",
  errorTitle: "Etwas ist schiefgelaufen",
  retry: "Erneut versuchen",
  moreActions: "Weitere Aktionen",
};

const ptBR: KitTexts = {
  close: "Fechar",
  cancel: "Cancelar",
  confirm: "Confirmar",
  loading: "Carregando…",
  errorTitle: "Algo deu errado",
  retry: "Tentar novamente",
  moreActions: "Mais ações",
};

const hi: KitTexts = {
  close: "बंद करें",
  cancel: "रद्द करें",
  confirm: "पुष्टि करें",
  loading: "लोड हो रहा है…",
  errorTitle: "कुछ गलत हो गया",
  retry: "फिर से कोशिश करें",
  moreActions: "और कार्रवाइयाँ",
};

export const kitTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
