// The "overlay" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  hudName: "HUD Window",
  ask: "Ask",
  coach: "Coach",
  coachTitle: "Coach Quor",
  transcript: "Transcript",
  live: "Live",
  tabs: "Assistant views",
  close: "Close",
  virtual: "Virtual",
  inRoom: "In room",
  renameHint: "Click a name to rename",
  rename: "Rename speaker",
  scrollToBottom: "Scroll to bottom",
  waiting: "Waiting for speech...",
  pillName: "Stop Recording",
  drag: "Drag to reposition",
};

export type OverlayTexts = typeof enUS;

const es: OverlayTexts = {
  hudName: "Ventana HUD",
  ask: "Preguntar",
  coach: "Coach",
  coachTitle: "Coach Quor",
  transcript: "Transcripción",
  live: "En vivo",
  tabs: "Vistas del asistente",
  close: "Cerrar",
  virtual: "Virtual",
  inRoom: "En la sala",
  renameHint: "Haz clic en un nombre para cambiarlo",
  rename: "Cambiar nombre del orador",
  scrollToBottom: "Ir al final",
  waiting: "Esperando voz...",
  pillName: "Detener grabación",
  drag: "Arrastra para mover",
};

const fr: OverlayTexts = {
  hudName: "Fenêtre HUD",
  ask: "Demander",
  coach: "Coach",
  coachTitle: "Coach Quor",
  transcript: "Transcription",
  live: "En direct",
  tabs: "Vues de l’assistant",
  close: "Fermer",
  virtual: "Virtuel",
  inRoom: "Dans la salle",
  renameHint: "Cliquez sur un nom pour le renommer",
  rename: "Renommer l’intervenant",
  scrollToBottom: "Aller en bas",
  waiting: "En attente de parole...",
  pillName: "Arrêter l’enregistrement",
  drag: "Glisser pour déplacer",
};

const de: OverlayTexts = {
  hudName: "HUD-Fenster",
  ask: "Fragen",
  coach: "Coach",
  coachTitle: "Coach Quor",
  transcript: "Transkript",
  live: "Live",
  tabs: "Assistentenansichten",
  close: "Schließen",
  virtual: "Virtuell",
  inRoom: "Im Raum",
  renameHint: "Klicken Sie auf einen Namen, um ihn zu ändern",
  rename: "Sprecher umbenennen",
  scrollToBottom: "Nach unten",
  waiting: "Warte auf Sprache...",
  pillName: "Aufnahme beenden",
  drag: "Zum Verschieben ziehen",
};

const ptBR: OverlayTexts = {
  hudName: "Janela HUD",
  ask: "Perguntar",
  coach: "Coach",
  coachTitle: "Coach Quor",
  transcript: "Transcrição",
  live: "Ao vivo",
  tabs: "Visões do assistente",
  close: "Fechar",
  virtual: "Virtual",
  inRoom: "Na sala",
  renameHint: "Clique em um nome para renomear",
  rename: "Renomear participante",
  scrollToBottom: "Ir para o fim",
  waiting: "Aguardando fala...",
  pillName: "Parar gravação",
  drag: "Arraste para mover",
};

const hi: OverlayTexts = {
  hudName: "HUD विंडो",
  ask: "पूछें",
  coach: "कोच",
  coachTitle: "Coach Quor",
  transcript: "ट्रांसक्रिप्ट",
  live: "लाइव",
  tabs: "सहायक दृश्य",
  close: "बंद करें",
  virtual: "वर्चुअल",
  inRoom: "कमरे में",
  renameHint: "नाम बदलने के लिए उस पर क्लिक करें",
  rename: "वक्ता का नाम बदलें",
  scrollToBottom: "नीचे जाएँ",
  waiting: "भाषण की प्रतीक्षा...",
  pillName: "रिकॉर्डिंग रोकें",
  drag: "हिलाने के लिए खींचें",
};

export const overlayTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
