// The "screens" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  comingSoon: "Coming soon",
  workspace: "Workspace",
  brandIntel: "Brand intelligence",
  meetingDetail: "Meeting",
  accountDetail: "Account",
  userDetail: "User",
  taskDetail: "Task",
  dealDetail: "Deal",
};

export type ScreensTexts = typeof enUS;

const es: ScreensTexts = {
  comingSoon: "Próximamente",
  workspace: "Espacio de trabajo",
  brandIntel: "Inteligencia de marca",
  meetingDetail: "Reunión",
  accountDetail: "Cuenta",
  userDetail: "Usuario",
  taskDetail: "Tarea",
  dealDetail: "Oportunidad",
};

const fr: ScreensTexts = {
  comingSoon: "Bientôt disponible",
  workspace: "Espace de travail",
  brandIntel: "Veille de marque",
  meetingDetail: "Réunion",
  accountDetail: "Compte",
  userDetail: "Utilisateur",
  taskDetail: "Tâche",
  dealDetail: "Affaire",
};

const de: ScreensTexts = {
  comingSoon: "Demnächst",
  workspace: "Arbeitsbereich",
  brandIntel: "Markenanalyse",
  meetingDetail: "Meeting",
  accountDetail: "Kunde",
  userDetail: "Person",
  taskDetail: "Aufgabe",
  dealDetail: "Deal",
};

const ptBR: ScreensTexts = {
  comingSoon: "Em breve",
  workspace: "Espaço de trabalho",
  brandIntel: "Inteligência de marca",
  meetingDetail: "Reunião",
  accountDetail: "Conta",
  userDetail: "Usuário",
  taskDetail: "Tarefa",
  dealDetail: "Negócio",
};

const hi: ScreensTexts = {
  comingSoon: "जल्द आ रहा है",
  workspace: "वर्कस्पेस",
  brandIntel: "ब्रांड जानकारी",
  meetingDetail: "मीटिंग",
  accountDetail: "खाता",
  userDetail: "उपयोगकर्ता",
  taskDetail: "कार्य",
  dealDetail: "डील",
};

export const screensTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
