// The "notification" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  brand: "Corvane",
  now: "now",
  dismiss: "Dismiss",
  untitled: "Upcoming meeting",
  localOnly: "Corvane will record this meeting locally — no bot joins.",
  startsIn: "Starts in",
  record: "Open & record locally",
  recordInstead: "Finish current & record this instead",
  busyQuestion: "You have a recording in progress. Stopping it will start this one instead.",
  cancel: "Cancel",
  stopAndRecord: "Stop & record this",
  label: "Meeting notification",
  os: {
    reminderTitle: "Meeting reminder",
    startsIn: "{{title}} starts in {{minutes}} min",
    starting: "{{title}} starting",
    detectedTitle: "Meeting detected",
    inProgress: "A meeting is in progress",
  },
};

export type NotificationTexts = typeof enUS;

const es: NotificationTexts = {
  brand: "Corvane",
  now: "ahora",
  dismiss: "Descartar",
  untitled: "Próxima reunión",
  localOnly: "Corvane grabará esta reunión localmente — no se une ningún bot.",
  startsIn: "Empieza en",
  record: "Abrir y grabar localmente",
  recordInstead: "Terminar la actual y grabar esta",
  busyQuestion: "Tienes una grabación en curso. Si la detienes, empezará esta.",
  cancel: "Cancelar",
  stopAndRecord: "Detener y grabar esta",
  label: "Aviso de reunión",
  os: {
    reminderTitle: "Recordatorio de reunión",
    startsIn: "{{title}} empieza en {{minutes}} min",
    starting: "{{title}} está empezando",
    detectedTitle: "Reunión detectada",
    inProgress: "Hay una reunión en curso",
  },
};

const fr: NotificationTexts = {
  brand: "Corvane",
  now: "maintenant",
  dismiss: "Ignorer",
  untitled: "Réunion à venir",
  localOnly: "Corvane enregistrera cette réunion en local — aucun bot ne la rejoint.",
  startsIn: "Commence dans",
  record: "Ouvrir et enregistrer en local",
  recordInstead: "Terminer l'actuel et enregistrer celle-ci",
  busyQuestion: "Un enregistrement est en cours. L'arrêter lancera celui-ci à la place.",
  cancel: "Annuler",
  stopAndRecord: "Arrêter et enregistrer celle-ci",
  label: "Notification de réunion",
  os: {
    reminderTitle: "Rappel de réunion",
    startsIn: "{{title}} commence dans {{minutes}} min",
    starting: "{{title}} commence",
    detectedTitle: "Réunion détectée",
    inProgress: "Une réunion est en cours",
  },
};

const de: NotificationTexts = {
  brand: "Corvane",
  now: "jetzt",
  dismiss: "Schließen",
  untitled: "Bevorstehendes Meeting",
  localOnly: "Corvane nimmt dieses Meeting lokal auf — kein Bot tritt bei.",
  startsIn: "Beginnt in",
  record: "Öffnen & lokal aufnehmen",
  recordInstead: "Aktuelle beenden & stattdessen diese aufnehmen",
  busyQuestion: "Eine Aufnahme läuft gerade. Wenn du sie beendest, startet stattdessen diese.",
  cancel: "Abbrechen",
  stopAndRecord: "Beenden & diese aufnehmen",
  label: "Meeting-Hinweis",
  os: {
    reminderTitle: "Meeting-Erinnerung",
    startsIn: "{{title}} beginnt in {{minutes}} Min.",
    starting: "{{title}} beginnt jetzt",
    detectedTitle: "Meeting erkannt",
    inProgress: "Ein Meeting läuft",
  },
};

const ptBR: NotificationTexts = {
  brand: "Corvane",
  now: "agora",
  dismiss: "Dispensar",
  untitled: "Próxima reunião",
  localOnly: "O Corvane vai gravar esta reunião localmente — nenhum bot entra.",
  startsIn: "Começa em",
  record: "Abrir e gravar localmente",
  recordInstead: "Encerrar a atual e gravar esta",
  busyQuestion: "Você tem uma gravação em andamento. Pará-la vai iniciar esta no lugar.",
  cancel: "Cancelar",
  stopAndRecord: "Parar e gravar esta",
  label: "Aviso de reunião",
  os: {
    reminderTitle: "Lembrete de reunião",
    startsIn: "{{title}} começa em {{minutes}} min",
    starting: "{{title}} começando",
    detectedTitle: "Reunião detectada",
    inProgress: "Uma reunião está em andamento",
  },
};

const hi: NotificationTexts = {
  brand: "Corvane",
  now: "अभी",
  dismiss: "हटाएँ",
  untitled: "आगामी मीटिंग",
  localOnly: "Corvane इस मीटिंग को स्थानीय रूप से रिकॉर्ड करेगा — कोई बॉट शामिल नहीं होता।",
  startsIn: "शुरू होने में",
  record: "खोलें और स्थानीय रूप से रिकॉर्ड करें",
  recordInstead: "मौजूदा समाप्त करें और इसके बजाय इसे रिकॉर्ड करें",
  busyQuestion: "एक रिकॉर्डिंग चल रही है। उसे रोकने पर इसके बजाय यह शुरू होगी।",
  cancel: "रद्द करें",
  stopAndRecord: "रोकें और इसे रिकॉर्ड करें",
  label: "मीटिंग सूचना",
  os: {
    reminderTitle: "मीटिंग रिमाइंडर",
    startsIn: "{{title}} {{minutes}} मिनट में शुरू होगी",
    starting: "{{title}} शुरू हो रही है",
    detectedTitle: "मीटिंग का पता चला",
    inProgress: "एक मीटिंग चल रही है",
  },
};

export const notificationTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
