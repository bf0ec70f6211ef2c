// The "windows" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  hud: "Meeting assistant",
  pill: "Assistant",
  notification: "Notification",
};

export type WindowsTexts = typeof enUS;

const es: WindowsTexts = {
  hud: "Asistente de reuniones",
  pill: "Asistente",
  notification: "Notificación",
};

const fr: WindowsTexts = {
  hud: "Assistant de réunion",
  pill: "Assistant",
  notification: "Notification",
};

const de: WindowsTexts = {
  hud: "Meeting-Assistent",
  pill: "Assistent",
  notification: "Benachrichtigung",
};

const ptBR: WindowsTexts = {
  hud: "Assistente de reuniões",
  pill: "Assistente",
  notification: "Notificação",
};

const hi: WindowsTexts = {
  hud: "मीटिंग सहायक",
  pill: "सहायक",
  notification: "सूचना",
};

export const windowsTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
