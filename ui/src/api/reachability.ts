// Whether the cloud is taken to be reachable, which pauses query retries while it is not.
//
// A request without an answer says the cloud is out of reach; any answer says it is back. Left at
// that, a page whose every request is paused until an answer arrives would wait for ever: nothing
// is sent, so nothing can answer. So the out-of-reach mark lasts a while only (1 s, doubling with
// each further miss, at most 15 s): then the cache is marked reachable again, paused retries go out
// and failed reads on screen are fetched again, and their outcome decides anew. An answer ends the
// wait at once and starts the next miss at 1 s again.

import { onlineManager } from "@tanstack/react-query";
import { onPageReset } from "../lib/pageReset";

export const FIRST_WAIT_MS = 1000;
export const LONGEST_WAIT_MS = 15_000;

export interface Reach {
  reachable: boolean;
  // Misses since the last answer: the next wait doubles with each.
  misses: number;
}
export type ReachEvent = "answer" | "no-answer" | "wait-over";
export type ReachEffect = { type: "reachable"; value: boolean } | { type: "wait"; ms: number } | { type: "stop-wait" };

export const REACHABLE: Reach = { reachable: true, misses: 0 };

export function reachStep(state: Reach, event: ReachEvent): { state: Reach; effects: ReachEffect[] } {
  switch (event) {
    case "answer":
      if (state.reachable && state.misses === 0) return { state, effects: [] };
      return { state: REACHABLE, effects: [{ type: "stop-wait" }, ...(state.reachable ? [] : [{ type: "reachable", value: true } as const])] };
    case "no-answer":
      // Other requests failing during the wait add nothing: one wait is running.
      if (!state.reachable) return { state, effects: [] };
      return {
        state: { reachable: false, misses: state.misses + 1 },
        effects: [{ type: "reachable", value: false }, { type: "wait", ms: Math.min(FIRST_WAIT_MS * 2 ** state.misses, LONGEST_WAIT_MS) }],
      };
    case "wait-over":
      if (state.reachable) return { state, effects: [] };
      return { state: { ...state, reachable: true }, effects: [{ type: "reachable", value: true }] };
  }
}

export interface Reachability {
  answered(): void;
  unanswered(): void;
  reset(): void;
}

export function createReachability(
  setReachable: (value: boolean) => void,
  timers: { set: (f: () => void, ms: number) => unknown; clear: (t: unknown) => void } = {
    set: (f, ms) => setTimeout(f, ms),
    clear: (t) => clearTimeout(t as ReturnType<typeof setTimeout>),
  },
): Reachability {
  let state = REACHABLE;
  let timer: unknown;
  const stop = () => {
    if (timer !== undefined) timers.clear(timer);
    timer = undefined;
  };
  const run = (event: ReachEvent) => {
    const next = reachStep(state, event);
    state = next.state;
    for (const effect of next.effects) {
      if (effect.type === "reachable") setReachable(effect.value);
      else if (effect.type === "stop-wait") stop();
      else {
        stop();
        timer = timers.set(() => {
          timer = undefined;
          run("wait-over");
        }, effect.ms);
      }
    }
  };
  return {
    answered: () => run("answer"),
    unanswered: () => run("no-answer"),
    reset: () => {
      stop();
      state = REACHABLE;
    },
  };
}

// The page's own, on the query cache's online mark.
export const cloudReachability = createReachability((value) => onlineManager.setOnline(value));
onPageReset(() => cloudReachability.reset());
