// The shell events the windows keep each other in step with. Each goes to one window by its label
// and carries JSON; the windows share nothing else.

import type { Shell } from ".";

// A line of a recording's live transcript, as the main window keeps it and mirrors it to the hud.
export type TranscriptSource = "microphone" | "speaker";

export interface TranscriptLine {
  id: number;
  isConfirmed: boolean;
  source: TranscriptSource;
  speaker: string | null;
  text: string;
  confidence: number;
  start_ms: number;
}

export interface PillRecordingState {
  recording: boolean;
  // Milliseconds since the epoch; null while paused or stopped.
  startedAt: number | null;
  // Only on pause changes.
  paused?: boolean;
  elapsedSeconds?: number;
}

export interface Events {
  "pill:recording-state": PillRecordingState;
  "hud:visibility-changed": { visible: boolean };
  "hud:instant-meeting-recording": { recording: boolean; meetingId: string | null };
  "hud:transcript-sync": { transcript: TranscriptLine[]; labels: Record<string, string> };
  "hud:org-project-changed": { orgName: string | null; projectName: string | null };
  "hud:speaker-rename": { speakerId: string; name: string };
  "hud:coaching-diagnostic": { label: string; data?: unknown; direction?: string };
  "hud:chat-diagnostic": { label: string; data?: unknown; direction?: string };
  "hud:chat-error": { message: string };
  "instant-meeting:request-stop": null;
  "notification:meeting-detected": Record<string, unknown>;
  "notification:reminder": Record<string, unknown>;
}

export type EventName = keyof Events;

// Who sends each event to whom; a sender uses `emitTo` with one of these labels only.
export const ROUTES: { readonly [E in EventName]: { from: readonly string[]; to: readonly string[] } } = {
  "pill:recording-state": { from: ["main"], to: ["pill"] },
  "hud:visibility-changed": { from: ["main", "hud"], to: ["pill"] },
  "hud:instant-meeting-recording": { from: ["main"], to: ["hud", "notification"] },
  "hud:transcript-sync": { from: ["main"], to: ["hud"] },
  "hud:org-project-changed": { from: ["main"], to: ["hud"] },
  "hud:speaker-rename": { from: ["hud"], to: ["main"] },
  "hud:coaching-diagnostic": { from: ["hud"], to: ["main"] },
  "hud:chat-diagnostic": { from: ["hud"], to: ["main"] },
  "hud:chat-error": { from: ["hud"], to: ["main"] },
  "instant-meeting:request-stop": { from: ["notification"], to: ["main"] },
  "notification:meeting-detected": { from: ["main"], to: ["notification"] },
  "notification:reminder": { from: ["main"], to: ["notification"] },
};

// Sends an event to every window its route names. One whose page has not listened for it yet
// gets it when it does (the shell holds it for a while); a window that is gone misses it, which is
// not worth reporting unless the sender asks to hear of it.
export async function send<E extends EventName>(shell: Shell, event: E, payload: Events[E], onFailure?: (error: unknown) => void): Promise<void> {
  await Promise.all(ROUTES[event].to.map((label) => shell.emitTo(label, event, payload).catch((error) => onFailure?.(error))));
}

// A sender bound to one shell, for the parts that take their effects as functions.
export type EventSender = <E extends EventName>(event: E, payload: Events[E]) => Promise<void>;
export const senderOf = (shell: Shell): EventSender => (event, payload) => send(shell, event, payload);

// Listens to one event of the table; the returned function stops listening.
export function on<E extends EventName>(shell: Shell, event: E, handler: (payload: Events[E]) => void): () => void {
  let stopped = false;
  let unlisten: (() => void) | undefined;
  // The shell may deliver before the listen has answered, so a listener stopped meanwhile (as
  // React's development checks do at once) must not act on it.
  void shell
    .listen<Events[E]>(event, (payload) => {
      if (!stopped) handler(payload);
    })
    .then((u) => (stopped ? u() : (unlisten = u)))
    .catch(() => undefined);
  return () => {
    stopped = true;
    unlisten?.();
  };
}
