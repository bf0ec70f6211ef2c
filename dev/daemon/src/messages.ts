// The daemon's side of the socket protocol: what each message type does. A type the table does
// not know is recorded and otherwise ignored.
import type { WebSocket } from "ws";

import { SETTING_RULES, type DaemonState } from "./state.js";
import { consentHandlers } from "./consent.js";

export interface Connection {
  id: number;
  port: number;
  socket: WebSocket;
  authed: boolean;
  send(message: Record<string, unknown>): void;
}

export interface Context {
  state: DaemonState;
  // Every authenticated connection (the three windows and anything else).
  broadcast(message: Record<string, unknown>): void;
  // Our log; a sign-in code goes to standard output only, never into the log tail.
  log(line: string): void;
  printCode(email: string, code: string): void;
  logTail(): string;
}

export type Handler = (conn: Connection, message: Record<string, unknown>, ctx: Context) => void;

const text = (v: unknown) => (typeof v === "string" ? v : "");
const SIX_DIGITS = /^\d{6}$/;

function signedIn(ctx: Context, email: string): void {
  ctx.state.signIn(email);
  ctx.log(`signed in as ${email}`);
  ctx.broadcast(ctx.state.authState());
  ctx.broadcast({ type: "crm:user", user: ctx.state.user });
}

function signedOut(ctx: Context): void {
  ctx.state.signOut();
  ctx.log("signed out");
  ctx.broadcast(ctx.state.authState());
}

// An address the daemon would send the user to; the stand-in's own pages do not exist, but the
// links are well formed so the windows' checks see what the real ones look like.
const oauthUrl = (provider: string, purpose: string) =>
  `https://accounts.corvane.test/${provider}/authorize?purpose=${purpose}&state=dev`;

const ack = (conn: Connection, message: Record<string, unknown>) => {
  if (typeof message.correlationId === "string") conn.send({ type: "notification:ack", correlationId: message.correlationId });
};

const record = () => {};

export const handlers: Record<string, Handler> = {
  // The program's own one-shot messages.
  logout: (_c, _m, ctx) => signedOut(ctx),

  "auth:me": (conn, _m, ctx) => conn.send(ctx.state.authState()),
  "auth:otp-send": (conn, m, ctx) => {
    const email = text(m.email).trim().toLowerCase();
    if (!email.includes("@")) return conn.send({ type: "auth:error", error: "Enter a valid e-mail address." });
    ctx.printCode(email, ctx.state.newCode(email));
    conn.send({ type: "auth:otp-sent", email });
  },
  "auth:otp-verify": (conn, m, ctx) => {
    const email = text(m.email).trim().toLowerCase();
    const code = text(m.code);
    if (!SIX_DIGITS.test(code) || ctx.state.codes.get(email) !== code) {
      return conn.send({ type: "auth:error", error: "That code is not valid. Check it and try again." });
    }
    if (ctx.state.requireMfa) {
      ctx.state.mfaPending = true;
      ctx.state.codes.delete(email);
      ctx.state.user = { ...ctx.state.user, email };
      return conn.send({ type: "auth:mfa-required" });
    }
    signedIn(ctx, email);
  },
  "auth:mfa-verify": (conn, m, ctx) => {
    if (!ctx.state.mfaPending || !SIX_DIGITS.test(text(m.code))) return conn.send({ type: "auth:error", error: "That code is not valid." });
    ctx.state.mfaPending = false;
    signedIn(ctx, ctx.state.user.email);
  },
  "auth:google-initiate": (conn) => conn.send({ type: "auth:google-url", url: oauthUrl("google", "sign-in") }),
  "auth:apple-initiate": (conn) => conn.send({ type: "auth:apple-url", url: oauthUrl("apple", "sign-in") }),
  "auth:oauth-callback": (conn, m, ctx) => {
    let code: string | null = null;
    try {
      code = new URL(text(m.url)).searchParams.get("code");
    } catch {
      // not a URL: answered below
    }
    if (!code) return conn.send({ type: "auth:error", error: "The sign-in callback carried no code." });
    signedIn(ctx, ctx.state.user.email);
  },
  "auth:logout": (_c, _m, ctx) => signedOut(ctx),
  "auth:refreshed": (_c, _m, ctx) => {
    if (!ctx.state.signedIn) return;
    ctx.state.issueJwt();
    ctx.broadcast(ctx.state.authState());
  },

  "settings:get": (conn, _m, ctx) => conn.send({ type: "settings:state", settings: ctx.state.settings }),
  "settings:set": (conn, m, ctx) => {
    const key = text(m.key);
    const rule = Object.prototype.hasOwnProperty.call(SETTING_RULES, key) ? SETTING_RULES[key] : undefined;
    if (!rule || !rule(m.value)) {
      return conn.send({ type: "status", state: "warning", msg: `Setting ${key || "(none)"} was not changed: invalid value.`, toast: true });
    }
    ctx.state.settings[key] = m.value as boolean | string;
    ctx.broadcast({ type: "settings:state", settings: { [key]: m.value } });
  },

  "onboarding:complete": (conn, _m, ctx) => {
    if (!ctx.state.signedIn) return conn.send({ type: "onboarding:error", step: "complete", error: "Not signed in" });
    ctx.state.onboarded = true;
    ctx.state.settings.onboarding_completed = true;
    conn.send({ type: "onboarding:complete" });
    ctx.broadcast(ctx.state.authState());
  },

  ...consentHandlers,

  "deal:fetch": (conn, _m, ctx) => conn.send({ type: "deal:data", deals: ctx.state.signedIn ? ctx.state.deals : [] }),
  "agent-chats:list": (conn, _m, ctx) => conn.send({ type: "agent-chats:data", chats: ctx.state.signedIn ? ctx.state.agentChats : [] }),

  "meeting:app-detected": record,
  "meeting:app-mic-engaged": record,
  "meeting:app-ended": record,
  "meeting:audio-route": record,

  "notification:dismiss": ack,
  "notification:action": ack,

  "telemetry:track": record,
  "app:get-log-tail": (conn, _m, ctx) => conn.send({ type: "app:log-tail", log: ctx.logTail() }),
};
