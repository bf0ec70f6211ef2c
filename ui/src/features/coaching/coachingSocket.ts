// The coaching socket of one meeting: auth first, then the cloud's sentiment and coaching items.
import { KeepaliveClient, type CloudSocketFactory, type SocketClose } from "../../api/cloudSocket";

export const COACHING_PING_MS = 30_000;

import type { Sentiment } from "../../stores/appState";

export type { Sentiment };

export interface CoachingCallbacks {
  ready(): void;
  sentiment(sentiment: Sentiment): void;
  data(coachingType: string, coachingText: string): void;
  // The cloud's own error messages and a failed connection; neither ends the socket by itself.
  error(message: string): void;
  close(close: SocketClose): void;
  // Every message received, for the diagnostics.
  received(type: string, message: Record<string, unknown>): void;
  malformed(data: unknown): void;
}

export interface CoachingScope {
  origin: string;
  orgName: string;
  projectName: string;
}

export function coachingUrl(scope: CoachingScope, meetingId: string): string {
  const e = encodeURIComponent;
  return `${scope.origin}/v1/${e(scope.orgName)}/projects/${e(scope.projectName)}/meetings/${e(meetingId)}/coaching`;
}

const str = (v: unknown) => (typeof v === "string" ? v : "");
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export class CoachingSocket extends KeepaliveClient {
  meetingId: string | null = null;

  constructor(
    readonly scope: CoachingScope,
    open: CloudSocketFactory,
  ) {
    super({ open, pingEveryMs: COACHING_PING_MS, ping: () => ({ type: "ping" }) });
  }

  connect(meetingId: string, token: string, cb: CoachingCallbacks): void {
    this.meetingId = meetingId;
    this.socket.connect(coachingUrl(this.scope, meetingId), {
      greeting: () => ({ type: "auth", token }),
      message: (m) => {
        const type = str(m.type);
        cb.received(type, m);
        switch (type) {
          case "ready":
            return cb.ready();
          case "sentiment":
            return cb.sentiment({ value: str(m.value), score: num(m.score), trigger: str(m.trigger) });
          case "coaching_data":
            return cb.data(str(m.coaching_type), str(m.coaching_text));
          case "error":
            return cb.error(str(m.message));
        }
      },
      close: (c) => cb.close(c),
      error: (message) => cb.error(message),
      malformed: (data) => cb.malformed(data),
    });
  }
}
