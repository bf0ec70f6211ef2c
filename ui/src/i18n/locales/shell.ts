// The "shell" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  skipToMain: "Skip to main content",
  recording: "Recording",
  rec: "REC",
  paused: "Paused",
  backToApp: "Back to app",
  navigation: "Main navigation",
  expand: "Expand sidebar",
  collapse: "Collapse sidebar",
};

export type ShellTexts = typeof enUS;

const es: ShellTexts = {
  skipToMain: "Saltar al contenido principal",
  recording: "Grabando",
  rec: "GRAB",
  paused: "En pausa",
  backToApp: "Volver a la aplicación",
  navigation: "Navegación principal",
  expand: "Expandir la barra lateral",
  collapse: "Contraer la barra lateral",
};

const fr: ShellTexts = {
  skipToMain: "Aller au contenu principal",
  recording: "Enregistrement",
  rec: "REC",
  paused: "En pause",
  backToApp: "Retour à l'application",
  navigation: "Navigation principale",
  expand: "Déplier la barre latérale",
  collapse: "Replier la barre latérale",
};

const de: ShellTexts = {
  skipToMain: "Zum Hauptinhalt springen",
  recording: "Aufnahme",
  rec: "REC",
  paused: "Pausiert",
  backToApp: "Zurück zur App",
  navigation: "Hauptnavigation",
  expand: "Seitenleiste ausklappen",
  collapse: "Seitenleiste einklappen",
};

const ptBR: ShellTexts = {
  skipToMain: "Pular para o conteúdo principal",
  recording: "Gravando",
  rec: "GRAV",
  paused: "Pausado",
  backToApp: "Voltar ao app",
  navigation: "Navegação principal",
  expand: "Expandir a barra lateral",
  collapse: "Recolher a barra lateral",
};

const hi: ShellTexts = {
  skipToMain: "मुख्य सामग्री पर जाएँ",
  recording: "रिकॉर्डिंग",
  rec: "REC",
  paused: "रुका हुआ",
  backToApp: "ऐप पर वापस जाएँ",
  navigation: "मुख्य नेविगेशन",
  expand: "साइडबार फैलाएँ",
  collapse: "साइडबार समेटें",
};

export const shellTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
