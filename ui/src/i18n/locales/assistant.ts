// The hud's coach and ask tabs in every language; each language's file takes its own.

const enUS = {
  scrollToBottom: "Scroll to bottom",
  coach: {
    title: "Coach",
    sentiment: { positive: "Positive", neutral: "Neutral", negative: "Negative" },
    unavailable: "Coaching unavailable",
    retry: "Retry",
    empty: "Coaching insights will appear here as the conversation progresses.",
    connecting: "Connecting to coaching...",
  },
  ask: {
    title: "Ask",
    heading: "Ask anything about this meeting",
    pitch: "Quor can summarize, find action items, and more.",
    prompts: {
      executiveBrief: "Executive Brief",
      actionItems: "Action Items",
      coachingReview: "Coaching Review",
      followUpEmail: "Follow-up Email",
      dealRisk: "Deal Risk",
    },
    placeholder: "Ask about this meeting...",
    send: "Send",
    thinking: "Quor is answering",
    you: "You",
    assistant: "Quor",
    tier: { ship: "Ship", warning: "Warning", hold: "Hold" },
    plan: "Plan",
    confidence: "Confidence: {{value}}%",
    selectOption: "Select an option",
    followUp: "Follow-up",
  },
};

export type AssistantTexts = typeof enUS;

const es: AssistantTexts = {
  scrollToBottom: "Ir al final",
  coach: {
    title: "Coach",
    sentiment: { positive: "Positivo", neutral: "Neutral", negative: "Negativo" },
    unavailable: "Coaching no disponible",
    retry: "Reintentar",
    empty: "Las sugerencias de coaching aparecerán aquí a medida que avance la conversación.",
    connecting: "Conectando con el coaching...",
  },
  ask: {
    title: "Preguntar",
    heading: "Pregunta lo que quieras sobre esta reunión",
    pitch: "Quor puede resumir, encontrar tareas pendientes y más.",
    prompts: {
      executiveBrief: "Resumen ejecutivo",
      actionItems: "Tareas pendientes",
      coachingReview: "Revisión de coaching",
      followUpEmail: "Correo de seguimiento",
      dealRisk: "Riesgo del trato",
    },
    placeholder: "Pregunta sobre esta reunión...",
    send: "Enviar",
    thinking: "Quor está respondiendo",
    you: "Tú",
    assistant: "Quor",
    tier: { ship: "Listo", warning: "Aviso", hold: "En espera" },
    plan: "Plan",
    confidence: "Confianza: {{value}}%",
    selectOption: "Elige una opción",
    followUp: "Seguimiento",
  },
};

const fr: AssistantTexts = {
  scrollToBottom: "Aller en bas",
  coach: {
    title: "Coach",
    sentiment: { positive: "Positif", neutral: "Neutre", negative: "Négatif" },
    unavailable: "Coaching indisponible",
    retry: "Réessayer",
    empty: "Les conseils de coaching apparaîtront ici au fil de la conversation.",
    connecting: "Connexion au coaching...",
  },
  ask: {
    title: "Demander",
    heading: "Posez n'importe quelle question sur cette réunion",
    pitch: "Quor peut résumer, trouver les actions à mener, et plus encore.",
    prompts: {
      executiveBrief: "Synthèse pour la direction",
      actionItems: "Actions à mener",
      coachingReview: "Bilan de coaching",
      followUpEmail: "E-mail de suivi",
      dealRisk: "Risque sur l'affaire",
    },
    placeholder: "Une question sur cette réunion...",
    send: "Envoyer",
    thinking: "Quor répond",
    you: "Vous",
    assistant: "Quor",
    tier: { ship: "Prêt", warning: "Attention", hold: "En attente" },
    plan: "Plan",
    confidence: "Confiance : {{value}} %",
    selectOption: "Choisissez une option",
    followUp: "Pour aller plus loin",
  },
};

const de: AssistantTexts = {
  scrollToBottom: "Nach unten scrollen",
  coach: {
    title: "Coach",
    sentiment: { positive: "Positiv", neutral: "Neutral", negative: "Negativ" },
    unavailable: "Coaching nicht verfügbar",
    retry: "Erneut versuchen",
    empty: "Coaching-Hinweise erscheinen hier, während das Gespräch läuft.",
    connecting: "Verbindung zum Coaching wird hergestellt...",
  },
  ask: {
    title: "Fragen",
    heading: "Frag alles zu diesem Meeting",
    pitch: "Quor kann zusammenfassen, Aufgaben finden und mehr.",
    prompts: {
      executiveBrief: "Management-Zusammenfassung",
      actionItems: "Aufgaben",
      coachingReview: "Coaching-Rückblick",
      followUpEmail: "Follow-up-E-Mail",
      dealRisk: "Deal-Risiko",
    },
    placeholder: "Frage zu diesem Meeting...",
    send: "Senden",
    thinking: "Quor antwortet",
    you: "Du",
    assistant: "Quor",
    tier: { ship: "Bereit", warning: "Warnung", hold: "Zurückhalten" },
    plan: "Plan",
    confidence: "Zuversicht: {{value}} %",
    selectOption: "Wähle eine Option",
    followUp: "Weiterführend",
  },
};

const ptBR: AssistantTexts = {
  scrollToBottom: "Rolar para o fim",
  coach: {
    title: "Coach",
    sentiment: { positive: "Positivo", neutral: "Neutro", negative: "Negativo" },
    unavailable: "Coaching indisponível",
    retry: "Tentar novamente",
    empty: "As dicas de coaching aparecerão aqui conforme a conversa avança.",
    connecting: "Conectando ao coaching...",
  },
  ask: {
    title: "Perguntar",
    heading: "Pergunte qualquer coisa sobre esta reunião",
    pitch: "Quor pode resumir, encontrar itens de ação e muito mais.",
    prompts: {
      executiveBrief: "Resumo executivo",
      actionItems: "Itens de ação",
      coachingReview: "Revisão de coaching",
      followUpEmail: "E-mail de acompanhamento",
      dealRisk: "Risco do negócio",
    },
    placeholder: "Pergunte sobre esta reunião...",
    send: "Enviar",
    thinking: "Quor está respondendo",
    you: "Você",
    assistant: "Quor",
    tier: { ship: "Pronto", warning: "Atenção", hold: "Em espera" },
    plan: "Plano",
    confidence: "Confiança: {{value}}%",
    selectOption: "Escolha uma opção",
    followUp: "Próximos passos",
  },
};

const hi: AssistantTexts = {
  scrollToBottom: "नीचे जाएँ",
  coach: {
    title: "कोच",
    sentiment: { positive: "सकारात्मक", neutral: "तटस्थ", negative: "नकारात्मक" },
    unavailable: "कोचिंग उपलब्ध नहीं है",
    retry: "फिर से कोशिश करें",
    empty: "बातचीत आगे बढ़ने के साथ कोचिंग सुझाव यहाँ दिखाई देंगे।",
    connecting: "कोचिंग से जुड़ रहे हैं...",
  },
  ask: {
    title: "पूछें",
    heading: "इस मीटिंग के बारे में कुछ भी पूछें",
    pitch: "Quor सारांश बना सकता है, एक्शन आइटम ढूँढ सकता है, और भी बहुत कुछ।",
    prompts: {
      executiveBrief: "कार्यकारी सारांश",
      actionItems: "एक्शन आइटम",
      coachingReview: "कोचिंग समीक्षा",
      followUpEmail: "फ़ॉलो-अप ईमेल",
      dealRisk: "डील जोखिम",
    },
    placeholder: "इस मीटिंग के बारे में पूछें...",
    send: "भेजें",
    thinking: "Quor जवाब दे रहा है",
    you: "आप",
    assistant: "Quor",
    tier: { ship: "तैयार", warning: "चेतावनी", hold: "रोकें" },
    plan: "योजना",
    confidence: "विश्वास: {{value}}%",
    selectOption: "एक विकल्प चुनें",
    followUp: "आगे के सवाल",
  },
};

export const assistantTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
