// The "nav" texts in the six languages; en-US is the reference, every other language has exactly its keys.

const enUS = {
  home: "Home",
  chat: "Chat",
  meetings: "Meetings",
  scheduling: "Scheduling",
  accounts: "Accounts",
  users: "Users",
  tasks: "Tasks",
  deals: "Deals",
  settings: "Settings",
  audio: "Audio",
};

export type NavTexts = typeof enUS;

const es: NavTexts = {
  home: "Inicio",
  chat: "Chat",
  meetings: "Reuniones",
  scheduling: "Agenda",
  accounts: "Cuentas",
  users: "Usuarios",
  tasks: "Tareas",
  deals: "Oportunidades",
  settings: "Ajustes",
  audio: "Audio",
};

const fr: NavTexts = {
  home: "Accueil",
  chat: "Discussion",
  meetings: "Réunions",
  scheduling: "Planification",
  accounts: "Comptes",
  users: "Utilisateurs",
  tasks: "Tâches",
  deals: "Affaires",
  settings: "Paramètres",
  audio: "Audio",
};

const de: NavTexts = {
  home: "Start",
  chat: "Chat",
  meetings: "Meetings",
  scheduling: "Terminplanung",
  accounts: "Kunden",
  users: "Personen",
  tasks: "Aufgaben",
  deals: "Deals",
  settings: "Einstellungen",
  audio: "Audio",
};

const ptBR: NavTexts = {
  home: "Início",
  chat: "Chat",
  meetings: "Reuniões",
  scheduling: "Agenda",
  accounts: "Contas",
  users: "Usuários",
  tasks: "Tarefas",
  deals: "Negócios",
  settings: "Configurações",
  audio: "Áudio",
};

const hi: NavTexts = {
  home: "होम",
  chat: "चैट",
  meetings: "मीटिंग",
  scheduling: "शेड्यूलिंग",
  accounts: "खाते",
  users: "उपयोगकर्ता",
  tasks: "कार्य",
  deals: "डील",
  settings: "सेटिंग्स",
  audio: "ऑडियो",
};

export const navTexts = { "en-US": enUS, es, fr, de, "pt-BR": ptBR, hi };
