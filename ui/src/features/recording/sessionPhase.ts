// Where the panel's one recording is between the user's start and stop, as one pure step. A stop
// pressed while the capture is still starting is the user's last word: the start is called off
// (the native side gives up a start on `audio_stop`) or, when it got through regardless, the
// capture is stopped at once. Any stop while one runs waits for that one instead of running again.

export type Phase = "idle" | "starting" | "recording" | "stopping";

export interface PhaseState {
  phase: Phase;
  // A stop came while starting.
  stopWanted: boolean;
}

export type PhaseEvent = "start" | "started" | "startFailed" | "stop" | "stopped";

// start: begin a capture. cancel: ask the native side to call the start off now. stop: run the
// stop. wait: a stop (or a start that will end in one) is under way; join it. failed: show the
// start's failure. quiet: the start ended as the user asked; reset without a word.
export type PhaseAction = "none" | "start" | "cancel" | "stop" | "wait" | "failed" | "quiet";

export const IDLE: PhaseState = { phase: "idle", stopWanted: false };

export function stepPhase(s: PhaseState, event: PhaseEvent): { state: PhaseState; action: PhaseAction } {
  const to = (phase: Phase, action: PhaseAction, stopWanted = false) => ({ state: { phase, stopWanted }, action });
  const same = (action: PhaseAction = "none") => ({ state: s, action });
  switch (s.phase) {
    case "idle":
      return event === "start" ? to("starting", "start") : same();
    case "starting":
      if (event === "stop") return s.stopWanted ? same("wait") : to("starting", "cancel", true);
      if (event === "started") return s.stopWanted ? to("stopping", "stop") : to("recording", "none");
      if (event === "startFailed") return to("idle", s.stopWanted ? "quiet" : "failed");
      return same();
    case "recording":
      return event === "stop" ? to("stopping", "stop") : same();
    case "stopping":
      if (event === "stop") return same("wait");
      return event === "stopped" ? to("idle", "none") : same();
  }
}
