// What the stand-in keeps in memory: the sign-in, the daemon settings, the business data the
// windows ask for, and the daemon's session state. Nothing is stored on disk.
import { randomBytes, randomInt } from "node:crypto";
import { isFreshAddress } from "./fresh.js";

export type SettingValue = boolean | string;

// The daemon settings and what each may hold.
export const SETTING_RULES: Readonly<Record<string, (v: unknown) => boolean>> = {
  auto_record: (v) => typeof v === "boolean",
  meeting_detection: (v) => typeof v === "boolean",
  screen_ocr: (v) => typeof v === "boolean",
  reminder_5min: (v) => typeof v === "boolean",
  detection_alerts: (v) => typeof v === "boolean",
  mic_device: (v) => typeof v === "string",
  speaker_device: (v) => typeof v === "string",
  onboarding_completed: (v) => v === true,
  scheduled_meetings: (v) => typeof v === "boolean",
  meeting_reminder_minutes: (v) => typeof v === "string" && ["0", "2", "5", "10", "15", "30"].includes(v),
  auto_detect_meetings: (v) => typeof v === "boolean",
};

export interface User {
  id: string;
  email: string;
  name: string;
}

export class DaemonState {
  signedIn: boolean;
  onboarded = false;
  user: User;
  jwt: string;
  // Set through the controls: a correct e-mail code then asks for a second factor.
  requireMfa = false;
  mfaPending = false;
  // The code last sent, by address; one at a time per address.
  readonly codes = new Map<string, string>();
  readonly settings: Record<string, SettingValue> = {
    auto_record: false,
    meeting_detection: true,
    screen_ocr: true,
    reminder_5min: true,
    detection_alerts: true,
    scheduled_meetings: true,
    meeting_reminder_minutes: "10",
    auto_detect_meetings: true,
  };
  session = { phase: "IDLE", meetingId: null as string | null, sessionFile: null as string | null, startedAt: null as number | null, partial: false };
  // The daemon-side deal list: none unless a test or CORVANE_DEV_DAEMON_DEALS sets some, so that
  // by default the board shows the cloud's. Entries are kept as given (a test may set bad ones).
  deals: unknown[] = [];
  // "silent": "deal:fetch" goes unanswered, as from a daemon that has not synced yet.
  dealFetch: "answer" | "silent" = "answer";
  // One in the daemon's own spelling and one in the cloud's, as the real one mixes them.
  readonly agentChats = [
    { chatId: "chat-1", summary: "Pricing questions from the last call", mode: "ask", createdAt: "2026-12-01T10:00:00Z", updatedAt: "2026-12-01T10:05:00Z" },
    { chat_id: "chat-2", summary: "Follow-up plan", mode: "coach", created_at: "2026-12-02T09:00:00Z", updated_at: "2026-12-02T09:30:00Z" },
  ];

  constructor(
    options: { signedIn: boolean; email: string; jwt?: string; code?: string; deals?: unknown[] },
    private readonly fixedCode = options.code,
    private readonly fixedJwt = options.jwt,
  ) {
    this.signedIn = options.signedIn;
    this.onboarded = options.signedIn && !isFreshAddress(options.email);
    this.deals = options.deals ?? [];
    this.user = userFor(options.email);
    this.jwt = this.freshJwt();
    if (this.signedIn) this.issued.set(this.jwt, this.user.email);
  }

  // The cloud tokens handed out and not taken back by a sign-out, with the user each stands for.
  readonly issued = new Map<string, string>();
  onTokensChanged: ((issued: ReadonlyMap<string, string>) => void) | null = null;

  freshJwt(): string {
    return this.fixedJwt ?? `dev-jwt-${randomBytes(12).toString("hex")}`;
  }

  // A new cloud token for the signed-in user (sign-in, refresh).
  issueJwt(): string {
    this.jwt = this.freshJwt();
    this.issued.set(this.jwt, this.user.email);
    this.onTokensChanged?.(this.issued);
    return this.jwt;
  }

  newCode(email: string): string {
    const code = this.fixedCode ?? String(randomInt(0, 1_000_000)).padStart(6, "0");
    this.codes.set(email, code);
    return code;
  }

  signIn(email: string): void {
    this.signedIn = true;
    this.user = userFor(email);
    if (isFreshAddress(email)) this.onboarded = false;
    this.issueJwt();
    this.codes.delete(email);
  }

  signOut(): void {
    this.signedIn = false;
    this.mfaPending = false;
    this.onboarded = false;
    this.issued.clear();
    this.onTokensChanged?.(this.issued);
  }

  authState(): Record<string, unknown> {
    if (!this.signedIn) return { type: "auth:state", loggedIn: false, jwt: null, user: null, isOnBoarded: false };
    return { type: "auth:state", loggedIn: true, jwt: this.jwt, user: this.user, isOnBoarded: this.onboarded };
  }

  appState(): Record<string, unknown> {
    return { type: "app:state", state: { ...this.session } };
  }
}

function userFor(email: string): User {
  const local = email.split("@")[0] ?? "user";
  return { id: `user-${local}`, email, name: local.charAt(0).toUpperCase() + local.slice(1) };
}
