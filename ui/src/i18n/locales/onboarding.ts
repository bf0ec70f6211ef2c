// The "onboarding" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  workAccount: {
    toastConnected: "Work account connected.",
    toastAlreadyConnected: "This work account is already connected.",
    toastError: "The work account could not be connected.",
  },
  calendarError: "Calendar error",
  workAccountError: "Work account error",
  disconnectFailed: "Disconnect failed",
};

export type OnboardingTexts = typeof enUS;

const es: OnboardingTexts = {
  workAccount: {
    toastConnected: "Cuenta de trabajo conectada.",
    toastAlreadyConnected: "Esta cuenta de trabajo ya está conectada.",
    toastError: "No se pudo conectar la cuenta de trabajo.",
  },
  calendarError: "Error del calendario",
  workAccountError: "Error de la cuenta de trabajo",
  disconnectFailed: "No se pudo desconectar",
};

const fr: OnboardingTexts = {
  workAccount: {
    toastConnected: "Compte professionnel connecté.",
    toastAlreadyConnected: "Ce compte professionnel est déjà connecté.",
    toastError: "Impossible de connecter le compte professionnel.",
  },
  calendarError: "Erreur du calendrier",
  workAccountError: "Erreur du compte professionnel",
  disconnectFailed: "La déconnexion a échoué",
};

const de: OnboardingTexts = {
  workAccount: {
    toastConnected: "Arbeitskonto verbunden.",
    toastAlreadyConnected: "Dieses Arbeitskonto ist bereits verbunden.",
    toastError: "Das Arbeitskonto konnte nicht verbunden werden.",
  },
  calendarError: "Kalenderfehler",
  workAccountError: "Fehler beim Arbeitskonto",
  disconnectFailed: "Trennen fehlgeschlagen",
};

const ptBR: OnboardingTexts = {
  workAccount: {
    toastConnected: "Conta de trabalho conectada.",
    toastAlreadyConnected: "Esta conta de trabalho já está conectada.",
    toastError: "Não foi possível conectar a conta de trabalho.",
  },
  calendarError: "Erro no calendário",
  workAccountError: "Erro na conta de trabalho",
  disconnectFailed: "Falha ao desconectar",
};

const hi: OnboardingTexts = {
  workAccount: {
    toastConnected: "कार्य खाता जुड़ गया।",
    toastAlreadyConnected: "यह कार्य खाता पहले से जुड़ा है।",
    toastError: "कार्य खाता नहीं जुड़ सका।",
  },
  calendarError: "कैलेंडर त्रुटि",
  workAccountError: "कार्य खाते में त्रुटि",
  disconnectFailed: "डिस्कनेक्ट विफल रहा",
};

export const onboardingTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
