// The daemon socket's message catalogue, both directions: each type with the members beside it.
// What arrives is read from the wire: the members are what the daemon sends when it keeps to the
// catalogue, and every handler still checks the values it reads.

import type { TelemetryTrack } from "../lib/reporting/analytics";

export type DaemonSettingKey =
  | "auto_record"
  | "meeting_detection"
  | "screen_ocr"
  | "reminder_5min"
  | "detection_alerts"
  | "mic_device"
  | "speaker_device"
  | "onboarding_completed"
  | "scheduled_meetings"
  | "meeting_reminder_minutes"
  | "auto_detect_meetings";

type Nothing = Record<never, never>;

// The web application to the daemon.
export interface OutgoingMessages {
  auth: { token: string };
  "auth:me": Nothing;
  "auth:otp-send": { email: string };
  "auth:otp-verify": { email: string; code: string };
  "auth:mfa-verify": { code: string };
  "auth:google-initiate": Nothing;
  "auth:apple-initiate": Nothing;
  "auth:oauth-callback": { url: string };
  "auth:logout": Nothing;
  "auth:refreshed": Nothing;
  "settings:get": Nothing;
  "settings:set": { key: DaemonSettingKey; value: boolean | string };
  "onboarding:complete": Nothing;
  "calendar:google-initiate": Nothing;
  "work-account:google-initiate": Nothing;
  "integrations:disconnect": { integrationId: string; label: string };
  "deal:fetch": Nothing;
  "agent-chats:list": Nothing;
  // Relays of the native meeting events: whatever the native side gave, passed on.
  "meeting:app-detected": { app: unknown; bundleId: unknown; pid: unknown; url?: unknown };
  "meeting:app-mic-engaged": { app: unknown; bundleId: unknown; pid: unknown; url?: unknown };
  "meeting:app-ended": { app: unknown; bundleId: unknown };
  "meeting:audio-route": { deviceName: unknown; isVirtual: unknown };
  // The notification client adds the correlation id when the caller gave none.
  "notification:dismiss": { meetingId: string; correlationId?: string };
  "notification:action": { meetingId: string; action: "take-notes"; correlationId?: string };
  "telemetry:track": TelemetryTrack;
  "app:get-log-tail": Nothing;
}

// The daemon to the windows.
export interface IncomingMessages {
  "app:state": { state?: { phase?: string; meetingId?: string | null; sessionFile?: string | null; startedAt?: number | null; partial?: boolean } };
  status: { state?: string; msg?: string | null; toast?: boolean };
  "audio:level": { rms?: number };
  "auth:state": { loggedIn?: boolean; jwt?: string | null; user?: unknown; isOnBoarded?: boolean };
  "auth:otp-sent": { email?: string };
  "auth:url": { url?: string };
  "auth:google-url": { url?: string };
  "auth:apple-url": { url?: string };
  "auth:error": { error?: string };
  "auth:mfa-required": Nothing;
  "settings:state": { settings?: Record<string, unknown> };
  "onboarding:complete": Nothing;
  "onboarding:error": { step?: string; error?: string };
  "calendar:url": { url?: string };
  "calendar:connected": { provider?: string };
  "calendar:error": { error?: string };
  "work-account:url": { url?: string };
  "work-account:connected": { provider?: string; status?: string };
  "work-account:error": { error?: string };
  "integrations:disconnect-url": { url?: string };
  "integrations:disconnected": { integrationId?: string };
  "integrations:disconnect-error": { error?: string };
  "calendar:debug": Record<string, unknown>;
  "crm:deals": { deals?: unknown[] };
  "crm:user": { user?: unknown };
  "deal:data": { deals?: unknown[] };
  "agent-chats:data": { chats?: unknown[] };
  "chat:token": { token?: string };
  "quor:token": { token?: string };
  "chat:complete": Nothing;
  "quor:complete": Nothing;
  "calendar:events": Record<string, unknown>;
  "calendar:meeting-detected": { event?: unknown; source?: unknown; context?: unknown };
  "calendar:meeting-ended": { event?: unknown };
  "calendar:detection-signal": { signal?: unknown };
  "calendar:reminder": { event?: unknown; minutesUntil?: unknown; context?: unknown };
  "desktop:open-settings": Nothing;
  "desktop:open-instant-meeting": { meetingUrl?: string };
  "app:log-tail": { log?: string };
  "menubar:update": { text?: string; isRecording?: boolean };
  // The hud's question about the meeting.
  "meeting:ask:result": { answer?: string };
  "meeting:ask:error": { error?: string };
}

export type OutgoingType = keyof OutgoingMessages;
export type IncomingType = keyof IncomingMessages;

// One message: its type and its members, side by side as on the wire.
export type Outgoing<T extends OutgoingType = OutgoingType> = { [K in T]: { type: K } & OutgoingMessages[K] }[T];
export type Incoming<T extends IncomingType = IncomingType> = { [K in T]: { type: K } & IncomingMessages[K] }[T];

// True when the message went out on an open socket; false when it was dropped (there is no queue).
export type Send = (message: Outgoing) => boolean;
