// The reference texts: every other language has exactly these keys.
const enUS = {
  common: {
    loading: "Loading...",
    routeLoading: "Loading…",
    copied: "Copied!",
    retry: "Retry",
    logOut: "Log Out",
    copyDetails: "Copy details",
  },
  splash: { starting: "Starting Assistant..." },
  errorBoundary: {
    title: "Something went wrong",
    tryAgain: "Try Again",
    logOut: "Log out",
    showDetails: "Show details",
    hideDetails: "Hide details",
    copyError: "Copy error",
  },
  status: {
    daemonConnectionError: "Could not connect to Corvane daemon",
    daemonConnectionErrorBody: "The background service did not start in time. Check {{path}} for details.",
    repairInstallation: "Repair Installation",
    repairing: "Repairing...",
    offlineLocked: "The app stays locked until the daemon is reachable.",
  },
  bootstrap: {
    title: "Could not load your account",
    body: "We couldn't reach the server to load your account details. Check your connection and try again.",
  },
  signIn: {
    title: "Sign in to Corvane",
    offline: "The background service is not reachable, so signing in has to wait.",
    notBuilt: "The sign-in screens are not built yet.",
  },
  shell: {
    skipToMain: "Skip to main content",
    recording: "Recording",
    rec: "REC",
    paused: "Paused",
    backToApp: "Back to app",
    navigation: "Main navigation",
    expand: "Expand sidebar",
    collapse: "Collapse sidebar",
  },
  nav: {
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
  },
  screens: {
    notBuilt: "{{screen}} is not built yet.",
    comingSoon: "Coming soon",
    workspace: "Workspace",
    brandIntel: "Brand intelligence",
    meetingDetail: "Meeting",
    accountDetail: "Account",
    userDetail: "User",
    taskDetail: "Task",
    dealDetail: "Deal",
  },
  onboarding: {
    workAccount: {
      toastConnected: "Work account connected.",
      toastAlreadyConnected: "This work account is already connected.",
      toastError: "The work account could not be connected.",
    },
  },
  windows: {
    hud: "Meeting assistant",
    pill: "Assistant",
    notification: "Notification",
  },
  languages: {
    "en-US": "English",
    es: "Español",
    fr: "Français",
    de: "Deutsch",
    "pt-BR": "Português (Brasil)",
    hi: "हिन्दी",
  },
};

export type Texts = typeof enUS;
export default enUS;
