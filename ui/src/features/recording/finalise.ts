// Waiting for the capture to finish its recording. `audio_stop` answers before the file is
// complete; reading it earlier would upload a truncated WAV.

import type { Shell } from "../../shell";
import type { AudioEvent } from "./audioEvents";

export interface Finalised {
  // The path the capture named, when it said so.
  path: string | null;
}

export class RecordingNotFinalised extends Error {
  constructor(timeoutMs: number) {
    super(`The recording was not finished within ${Math.round(timeoutMs / 1000)} s`);
    this.name = "RecordingNotFinalised";
  }
}

export interface FinaliseWaiter {
  // The listener is in place: ask the capture to stop after this.
  ready: Promise<void>;
  // The capture's own "recording_saved" or "stopped" (never the service's copies of them);
  // rejected after the time-out.
  finalised: Promise<Finalised>;
  // The caller saw the capture end before this waiter was in place: settle at once.
  alreadyEnded(): void;
}

export function waitForFinalised(shell: Shell, timeoutMs: number): FinaliseWaiter {
  let off: (() => void) | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let settled = false;
  let ready: Promise<void> = Promise.resolve();
  let alreadyEnded = () => {};
  const finalised = new Promise<Finalised>((resolve, reject) => {
    const done = (fn: () => void) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      off?.();
      fn();
    };
    alreadyEnded = () => done(() => resolve({ path: null }));
    timer = setTimeout(() => done(() => reject(new RecordingNotFinalised(timeoutMs))), timeoutMs);
    ready = shell
      .listen<AudioEvent>("audio_event", (event) => {
        if (!event || ("from_service" in event && event.from_service)) return;
        if (event.kind === "recording_saved") done(() => resolve({ path: event.path }));
        else if (event.kind === "stopped") done(() => resolve({ path: null }));
      })
      .then(
        (unlisten) => {
          off = unlisten;
          if (settled) unlisten();
        },
        (error) => done(() => reject(error)),
      );
  });
  return { ready, finalised, alreadyEnded: () => alreadyEnded() };
}
