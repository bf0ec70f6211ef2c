// The sign-in messages as the browser harness's scripted daemon link delivers them, and the
// logout and refresh requests the screens send. The store patch is the daemon client's own.

import type { QueryClient } from "@tanstack/react-query";
import type { AppStore } from "../stores/appStore";
import { shell } from "../shell";
import { i18n } from "../i18n";
import { addBreadcrumb } from "../lib/reporting";
import { safeExternalUrl } from "../app/links";
import { readSignInState, signInPatch } from "../daemon/mainHandlers";
import { apiTokens, type ApiTokenHolder } from "./token";

export type DaemonSend = (message: Record<string, unknown>) => boolean;
type Message = { type: string; [k: string]: unknown };

export interface AuthContext {
  store: AppStore;
  queries: QueryClient;
  tokens?: ApiTokenHolder;
  openUrl?: (url: string) => Promise<void>;
}

// Installs the main window's refresh request; the returned function removes it (on unmount).
export function attachDaemonRefresh(send: DaemonSend, tokens: ApiTokenHolder = apiTokens): () => void {
  tokens.setApiTokenRefreshHandler(() => {
    send({ type: "auth:refreshed" });
  });
  return () => tokens.setApiTokenRefreshHandler(null);
}

// The local half of signing out: no refresh is asked, running queries stop, the cache empties.
export function clearCloudSession(queries: QueryClient, tokens: ApiTokenHolder = apiTokens): void {
  tokens.requestApiTokenRefresh({ notify: false });
  void queries.cancelQueries();
  queries.clear();
}

export function sendLogout(send: DaemonSend, queries: QueryClient, tokens: ApiTokenHolder = apiTokens): boolean {
  clearCloudSession(queries, tokens);
  return send({ type: "auth:logout" });
}

export function applyAuthState(message: Record<string, unknown>, ctx: AuthContext): void {
  const tokens = ctx.tokens ?? apiTokens;
  const st = readSignInState(message as Message);
  if (st.loggedIn) {
    const before = tokens.getApiToken();
    const token = st.jwt ?? before;
    tokens.setApiToken(token);
    // The same token handed back is still the rejected one: refetching would only fail again.
    if (token !== before) void ctx.queries.refetchQueries({ predicate: (q) => q.state.status === "error" });
  } else {
    clearCloudSession(ctx.queries, tokens);
  }
  ctx.store.setState((s) => signInPatch(s, st));
}

async function openSignInPage(url: string, open: (url: string) => Promise<void>): Promise<void> {
  const safe = safeExternalUrl(url);
  if (!safe) {
    addBreadcrumb("auth", "refused a sign-in address that is not a web address", "warning");
    return;
  }
  try {
    await open(safe);
  } catch {
    window.open(safe, "_blank", "noopener");
  }
}

// True when the message was one of the sign-in messages.
export function handleAuthMessage(message: Message, ctx: AuthContext): boolean {
  const { store } = ctx;
  switch (message.type) {
    case "auth:state":
      applyAuthState(message, ctx);
      return true;
    case "auth:otp-sent":
      store.setState({
        authOtpSent: true,
        statusState: "ok",
        statusMessage: i18n.t("signIn.codeSentStatus", { email: typeof message.email === "string" ? message.email : "" }),
        statusToast: true,
      });
      return true;
    case "auth:mfa-required":
      store.setState({ authMfaRequired: true });
      return true;
    case "auth:error":
      // Cleared first so that the same text again shows its toast again.
      store.setState({ authError: null });
      store.setState({ authError: typeof message.error === "string" ? message.error : "Sign-in failed", authOtpSent: false });
      return true;
    case "auth:url":
    case "auth:google-url":
    case "auth:apple-url":
      if (typeof message.url === "string") void openSignInPage(message.url, ctx.openUrl ?? ((u) => shell().facilities.openUrl(u)));
      return true;
    default:
      return false;
  }
}
