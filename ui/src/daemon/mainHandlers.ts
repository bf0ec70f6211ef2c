// What each message from the daemon does in the main window. Every effect is on the window's
// own store or goes through the context, so the table can be exercised row by row.
import { i18n, type TextKey } from "../i18n";
import { normaliseAgentChats } from "../api/agentChats";
import type { AppState, AuthUser, DaemonDeal, StatusState } from "../stores/appState";
import type { FrameStore } from "../stores/appStore";
import type { CloudSession } from "../api/cloudSession";
import type { LinkKind } from "./links";
import type { HandlerTable, Message } from "./protocol";

export interface MainContext {
  store: FrameStore;
  cloud: CloudSession;
  open(url: unknown, kind: LinkKind, type: string): void;
  // To the notification window, as a shell event addressed to it.
  relay(event: "notification:meeting-detected" | "notification:reminder", payload: Record<string, unknown>): void;
  toast(kind: "success" | "error", key: TextKey): void;
}

const text = (v: unknown): string | null => (typeof v === "string" ? v : null);
const STATUS: readonly StatusState[] = ["ok", "warning", "degraded", "offline"];

// The daemon session state; a new meeting starts with an empty chat.
export function appStatePatch(s: AppState, state: unknown): Partial<AppState> {
  const st = state && typeof state === "object" ? (state as Record<string, unknown>) : {};
  const phase = typeof st.phase === "string" ? st.phase : s.phase;
  const meetingId = text(st.meetingId);
  const patch: Partial<AppState> = {
    phase,
    meetingId,
    sessionFile: text(st.sessionFile),
    startedAt: typeof st.startedAt === "number" ? st.startedAt : null,
    partial: st.partial === true,
  };
  if (phase !== s.phase) patch.activePanel = null;
  if (meetingId !== null && meetingId !== s.meetingId) {
    Object.assign(patch, { chatThread: [], chatStreamBuffer: "", chatStreaming: false, meetingChatThread: [] });
  }
  if (phase === "IDLE") {
    Object.assign(patch, { notes: "", audioLevel: 0, meetingChatLoading: false, meetingChatConnectionError: null });
  }
  return patch;
}

export interface SignInState {
  loggedIn: boolean;
  jwt: string | null;
  user: AuthUser | null;
  onboarded: boolean;
}

// Only exact values count: a "true" text is not signed in, a user without an e-mail is no user.
export function readSignInState(m: Message): SignInState {
  const user = m.user && typeof m.user === "object" && typeof (m.user as AuthUser).email === "string" ? (m.user as AuthUser) : null;
  return { loggedIn: m.loggedIn === true, jwt: text(m.jwt), user, onboarded: m.isOnBoarded === true };
}

export function signInPatch(s: AppState, st: SignInState): Partial<AppState> {
  if (st.loggedIn) {
    return {
      authResolved: true,
      loggedIn: true,
      authError: null,
      authToken: st.jwt ?? s.authToken,
      authUser: st.user ?? s.authUser,
      onboardingStep: st.onboarded ? s.onboardingStep : "workspace",
      authOtpSent: false,
    };
  }
  return {
    authResolved: true,
    loggedIn: false,
    authToken: null,
    authUser: null,
    onboardingStep: "auth",
    authOtpSent: false,
    authMfaRequired: false,
    deals: [],
    user: null,
    activePanel: null,
  };
}

const deals = (v: unknown): DaemonDeal[] => (Array.isArray(v) ? v.filter((d): d is DaemonDeal => !!d && typeof d === "object" && !Array.isArray(d)) : []);

// Shared with the hud: the streamed assistant answer.
export const chatToken = (m: Message, store: FrameStore) => {
  const token = text(m.token);
  if (token === null) return;
  if (!store.getSnapshot().chatStreaming) store.setState({ chatStreaming: true });
  store.appendChatToken(token);
};
export const chatComplete = (store: FrameStore) => {
  const buffer = store.getSnapshot().chatStreamBuffer;
  store.setState((s) => ({
    chatThread: [...s.chatThread, { role: "quor", text: buffer, timestamp: Date.now() }],
    chatStreaming: false,
    chatStreamBuffer: "",
  }));
};

const ignored = () => {};

export const mainHandlers: HandlerTable<MainContext> = {
  "app:state": (m, c) => c.store.setState((s) => appStatePatch(s, m.state)),
  status: (m, c) =>
    c.store.setState({
      statusState: STATUS.includes(m.state as StatusState) ? (m.state as StatusState) : "ok",
      statusMessage: text(m.msg),
      statusToast: m.toast !== false,
    }),
  "audio:level": (m, c) => {
    if (typeof m.rms === "number" && Number.isFinite(m.rms)) c.store.setAudioLevel(m.rms);
  },

  "auth:state": (m, c) => {
    const st = readSignInState(m);
    if (st.loggedIn) c.cloud.signedIn(st.jwt);
    else c.cloud.signedOut();
    c.store.setState((s) => signInPatch(s, st));
  },
  "auth:otp-sent": (m, c) =>
    c.store.setState({
      statusState: "ok",
      statusMessage: i18n.t("signIn.codeSentStatus", { email: text(m.email) ?? "" }),
      statusToast: true,
      authOtpSent: true,
    }),
  "auth:url": (m, c) => c.open(m.url, "sign-in", m.type),
  "auth:google-url": (m, c) => c.open(m.url, "sign-in", m.type),
  "auth:apple-url": (m, c) => c.open(m.url, "sign-in", m.type),
  "auth:error": (m, c) =>
    c.store.setState((s) => ({ authError: text(m.error) ?? i18n.t("signIn.failed"), authErrorId: s.authErrorId + 1, authOtpSent: false })),
  "auth:mfa-required": (_m, c) => c.store.setState({ authMfaRequired: true }),

  "settings:state": (m, c) => {
    if (!m.settings || typeof m.settings !== "object" || Array.isArray(m.settings)) return;
    c.store.setState((s) => ({ settings: { ...s.settings, ...(m.settings as Partial<AppState["settings"]>) } }));
  },

  "onboarding:complete": (_m, c) => c.store.setState({ onboardingStep: "complete" }),
  "onboarding:error": (m, c) =>
    c.store.setState({ statusState: "warning", statusMessage: i18n.t("status.onboardingError", { step: String(m.step ?? ""), error: String(m.error ?? "") }) }),

  "calendar:url": (m, c) => c.open(m.url, "page", m.type),
  "calendar:connected": (_m, c) => {
    c.store.setState({ calendarError: null });
    c.cloud.refreshIntegrations();
  },
  "calendar:error": (m, c) => c.store.setState({ calendarError: text(m.error) ?? i18n.t("onboarding.calendarError") }),
  "work-account:url": (m, c) => c.open(m.url, "page", m.type),
  "work-account:connected": (m, c) => {
    c.store.setState({ workAccountError: null });
    if (m.status === "already_connected") {
      c.toast("error", "onboarding.workAccount.toastAlreadyConnected");
      return;
    }
    c.store.setState({ workAccountConnected: true });
    c.toast("success", "onboarding.workAccount.toastConnected");
    c.cloud.refreshIntegrations();
  },
  "work-account:error": (m, c) => {
    c.store.setState({ workAccountError: text(m.error) ?? i18n.t("onboarding.workAccountError"), workAccountConnected: false });
    c.toast("error", "onboarding.workAccount.toastError");
  },
  "integrations:disconnect-url": (m, c) => c.open(m.url, "page", m.type),
  "integrations:disconnected": (_m, c) => {
    c.store.setState({ calendarError: null });
    c.cloud.refreshIntegrations();
  },
  "integrations:disconnect-error": (m, c) => c.store.setState({ calendarError: text(m.error) ?? i18n.t("onboarding.disconnectFailed") }),
  "calendar:debug": ignored,

  "crm:deals": (m, c) => c.store.setState({ deals: deals(m.deals) }),
  "crm:user": (m, c) => c.store.setState({ user: m.user && typeof m.user === "object" ? (m.user as AuthUser) : null }),
  "deal:data": (m, c) => c.store.setState({ deals: deals(m.deals) }),
  "agent-chats:data": (m, c) => c.store.setState({ agentChats: normaliseAgentChats(m.chats) }),

  "chat:token": (m, c) => chatToken(m, c.store),
  "quor:token": (m, c) => chatToken(m, c.store),
  "chat:complete": (_m, c) => chatComplete(c.store),
  "quor:complete": (_m, c) => chatComplete(c.store),

  "calendar:events": ignored,
  "calendar:meeting-detected": (m, c) => c.relay("notification:meeting-detected", m),
  "calendar:meeting-ended": ignored,
  "calendar:detection-signal": ignored,
  "calendar:reminder": (m, c) => c.relay("notification:reminder", m),

  "desktop:open-settings": (_m, c) => c.store.setState({ activePanel: "settings" }),
  "desktop:open-instant-meeting": (m, c) => {
    c.store.openInstantMeeting(text(m.meetingUrl));
    c.store.setActivePanel("meetings");
  },

  // "app:log-tail" answers a request: the channel hands it to whoever waits for it.
  "menubar:update": ignored,
};
