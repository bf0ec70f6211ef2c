// The "status" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  daemonConnectionError: "Could not connect to Corvane daemon",
  daemonConnectionErrorBody: "The background service did not start in time. Check {{path}} for details.",
  repairInstallation: "Repair Installation",
  repairing: "Repairing...",
  repairFailed: "The repair did not finish.",
  offlineLocked: "The app stays locked until the daemon is reachable.",
  onboardingError: "Onboarding error ({{step}}): {{error}}",
  issue: {
    permission: "Permission issue: {{message}}",
    websocket: "Connection issue: {{message}}",
    ipc: "App bridge issue: {{message}}",
    validation: "Validation issue: {{message}}",
  },
};

export type StatusTexts = typeof enUS;

const es: StatusTexts = {
  daemonConnectionError: "No se pudo conectar con el servicio de Corvane",
  daemonConnectionErrorBody: "El servicio en segundo plano no se inició a tiempo. Consulta {{path}} para ver los detalles.",
  repairInstallation: "Reparar la instalación",
  repairing: "Reparando...",
  repairFailed: "La reparación no terminó.",
  offlineLocked: "La aplicación sigue bloqueada hasta que el servicio esté disponible.",
  onboardingError: "Error de incorporación ({{step}}): {{error}}",
  issue: {
    permission: "Problema de permisos: {{message}}",
    websocket: "Problema de conexión: {{message}}",
    ipc: "Problema con el puente de la aplicación: {{message}}",
    validation: "Problema de validación: {{message}}",
  },
};

const fr: StatusTexts = {
  daemonConnectionError: "Impossible de se connecter au service Corvane",
  daemonConnectionErrorBody: "Le service d'arrière-plan n'a pas démarré à temps. Consultez {{path}} pour en savoir plus.",
  repairInstallation: "Réparer l'installation",
  repairing: "Réparation...",
  repairFailed: "La réparation n'a pas abouti.",
  offlineLocked: "L'application reste verrouillée tant que le service est injoignable.",
  onboardingError: "Erreur d'intégration ({{step}}) : {{error}}",
  issue: {
    permission: "Problème d'autorisation : {{message}}",
    websocket: "Problème de connexion : {{message}}",
    ipc: "Problème de liaison de l'application : {{message}}",
    validation: "Problème de validation : {{message}}",
  },
};

const de: StatusTexts = {
  daemonConnectionError: "Keine Verbindung zum Corvane-Dienst",
  daemonConnectionErrorBody: "Der Hintergrunddienst ist nicht rechtzeitig gestartet. Details stehen in {{path}}.",
  repairInstallation: "Installation reparieren",
  repairing: "Wird repariert...",
  repairFailed: "Die Reparatur wurde nicht abgeschlossen.",
  offlineLocked: "Die App bleibt gesperrt, bis der Dienst erreichbar ist.",
  onboardingError: "Fehler beim Einrichten ({{step}}): {{error}}",
  issue: {
    permission: "Berechtigungsproblem: {{message}}",
    websocket: "Verbindungsproblem: {{message}}",
    ipc: "Problem mit der App-Brücke: {{message}}",
    validation: "Validierungsproblem: {{message}}",
  },
};

const ptBR: StatusTexts = {
  daemonConnectionError: "Não foi possível conectar ao serviço do Corvane",
  daemonConnectionErrorBody: "O serviço em segundo plano não iniciou a tempo. Veja {{path}} para mais detalhes.",
  repairInstallation: "Reparar instalação",
  repairing: "Reparando...",
  repairFailed: "O reparo não foi concluído.",
  offlineLocked: "O app fica bloqueado até que o serviço esteja acessível.",
  onboardingError: "Erro na integração ({{step}}): {{error}}",
  issue: {
    permission: "Problema de permissão: {{message}}",
    websocket: "Problema de conexão: {{message}}",
    ipc: "Problema na ponte do aplicativo: {{message}}",
    validation: "Problema de validação: {{message}}",
  },
};

const hi: StatusTexts = {
  daemonConnectionError: "Corvane सेवा से कनेक्ट नहीं हो सका",
  daemonConnectionErrorBody: "पृष्ठभूमि सेवा समय पर शुरू नहीं हुई। विवरण के लिए {{path}} देखें।",
  repairInstallation: "इंस्टॉलेशन ठीक करें",
  repairing: "ठीक किया जा रहा है...",
  repairFailed: "मरम्मत पूरी नहीं हुई।",
  offlineLocked: "सेवा उपलब्ध होने तक ऐप लॉक रहेगा।",
  onboardingError: "ऑनबोर्डिंग त्रुटि ({{step}}): {{error}}",
  issue: {
    permission: "अनुमति की समस्या: {{message}}",
    websocket: "कनेक्शन की समस्या: {{message}}",
    ipc: "ऐप ब्रिज की समस्या: {{message}}",
    validation: "सत्यापन की समस्या: {{message}}",
  },
};

export const statusTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
