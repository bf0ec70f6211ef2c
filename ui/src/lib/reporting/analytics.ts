// Product analytics: named events handed to the local daemon ("telemetry:track"), which forwards
// them. Nothing here reaches the crash-report service.

import { scrub } from "./scrub";

export const AnalyticsEvent = {
  PAGE_VIEWED: "Page viewed",
  VIEW_CHANGED: "View changed",
  API_REQUEST_FAILED: "API request failed",
  MEETING_RECORDING_STARTED: "Meeting recording started",
  MEETING_RECORDING_ENDED: "Meeting recording ended",
  DEAL_CREATED: "Deal created",
  DEAL_UPDATED: "Deal updated",
  DEAL_DELETED: "Deal deleted",
  DEAL_VIEWED: "Deal viewed",
  TASK_CREATED: "Task created",
  TASK_UPDATED: "Task updated",
  TASK_DELETED: "Task deleted",
  TASK_VIEWED: "Task viewed",
  ACCOUNT_CREATED: "Account created",
  ACCOUNT_UPDATED: "Account updated",
  ACCOUNT_DELETED: "Account deleted",
  ACCOUNT_VIEWED: "Account viewed",
  USER_CREATED: "User created",
  USER_UPDATED: "User updated",
  USER_DELETED: "User deleted",
  USER_VIEWED: "User viewed",
  MEETING_TYPE_CREATED: "Meeting type created",
  MEETING_TYPE_UPDATED: "Meeting type updated",
  MEETING_TYPE_DELETED: "Meeting type deleted",
  PROJECT_CREATED: "Project created",
  PROJECT_UPDATED: "Project updated",
  PROJECT_DELETED: "Project deleted",
  ORGANIZATION_CREATED: "Organization created",
  ORGANIZATION_UPDATED: "Organization updated",
  ORG_MEMBER_ROLE_CHANGED: "Org member role changed",
  COMMAND_PALETTE_OPENED: "Command palette opened",
  SIGNED_IN: "Signed in",
  SIGNED_OUT: "Signed out",
  ONBOARDING_COMPLETED: "Onboarding completed",
} as const;

export type AnalyticsEventName = (typeof AnalyticsEvent)[keyof typeof AnalyticsEvent];

// The daemon's "telemetry:track" message, as the daemon's message map names it.
export type TelemetryTrack = {
  event: string;
  properties: Record<string, unknown>;
};

// A daemon send function: false when the socket could not take the message.
export type AnalyticsSender = (message: { type: "telemetry:track" } & TelemetryTrack) => boolean;

export const WAITING_LIMIT = 20;

export interface TelemetryQueue {
  // Sends what waited, oldest first; none detaches.
  attach(sender: AnalyticsSender | null): void;
  track(event: AnalyticsEventName, properties?: Record<string, unknown>): void;
  // The sender can take messages again (its socket opened): what it refused is sent now.
  flush(): void;
  waiting(): number;
}

interface Waiting {
  event: string;
  properties: Record<string, unknown>;
}

export function createTelemetryQueue(): TelemetryQueue {
  let sender: AnalyticsSender | null = null;
  let waiting: Waiting[] = [];

  const keep = (item: Waiting) => {
    if (waiting.length >= WAITING_LIMIT) waiting.shift();
    waiting.push(item);
  };

  // True when the sender took it. A throwing sender loses the event: analytics never break a page.
  const offer = (item: Waiting): boolean | "lost" => {
    try {
      return sender!({ type: "telemetry:track", event: item.event, properties: item.properties });
    } catch {
      return "lost";
    }
  };

  // The main window attaches its sender before its socket is open; what the closed socket refuses
  // waits for the next flush instead of being dropped, so the first page views are not lost.
  const drain = () => {
    const queued = waiting;
    waiting = [];
    for (let i = 0; i < queued.length; i++) {
      if (!sender) {
        waiting.push(...queued.slice(i));
        return;
      }
      if (offer(queued[i]!) === false) {
        waiting.push(...queued.slice(i));
        return;
      }
    }
  };

  return {
    attach(next) {
      sender = next;
      if (sender) drain();
    },
    track(event, properties = {}) {
      // Property names are scrubbed as crash reports are: no token or secret leaves the page.
      const item = { event, properties: scrub(properties) };
      if (!sender || waiting.length > 0) {
        keep(item);
        if (sender) drain();
        return;
      }
      if (offer(item) === false) keep(item);
    },
    flush: () => void (sender && drain()),
    waiting: () => waiting.length,
  };
}

// One queue per page.
export const telemetry = createTelemetryQueue();

export const track = (event: AnalyticsEventName, properties?: Record<string, unknown>): void => telemetry.track(event, properties);

export interface SignInSource {
  getSnapshot(): { authResolved: boolean; loggedIn: boolean };
  subscribe(listener: () => void): () => void;
}

// "Signed in" and "Signed out" on a change of the sign-in state. The first resolved state is where
// the page starts from: a user who was already signed in when the program started did not sign in.
export function watchSignIns(store: SignInSource, send: typeof track = track): () => void {
  let last: boolean | null = null;
  const check = () => {
    const s = store.getSnapshot();
    if (!s.authResolved) return;
    if (last === null) {
      last = s.loggedIn;
      return;
    }
    if (s.loggedIn === last) return;
    last = s.loggedIn;
    if (s.loggedIn) send(AnalyticsEvent.SIGNED_IN, {});
    else send(AnalyticsEvent.SIGNED_OUT, { reason: "manual" });
  };
  check();
  return store.subscribe(check);
}
