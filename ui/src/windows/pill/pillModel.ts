// The pill's state: the recording's clock as the main window reports it, and whether the hud is
// up. The pill is there exactly while a recording runs with the hud hidden.

import type { Shell } from "../../shell";
import { formatElapsed } from "../../features/recording/transcript";
import { on, type PillRecordingState } from "../../shell/events";

export const CLOCK_TICK_MS = 1000;

export interface PillState {
  recording: boolean;
  paused: boolean;
  // The elapsed seconds shown while paused.
  frozenSeconds: number;
  startedAt: number | null;
  hudVisible: boolean;
}

export const INITIAL_PILL: PillState = { recording: false, paused: false, frozenSeconds: 0, startedAt: null, hudVisible: false };

export function applyRecordingState(s: PillState, p: Partial<PillRecordingState> | null): PillState {
  const recording = p?.recording === true;
  if (!recording) return { ...s, recording: false, paused: false, startedAt: null, frozenSeconds: 0 };
  if (p?.paused === true) {
    const seconds = typeof p.elapsedSeconds === "number" && Number.isFinite(p.elapsedSeconds) ? p.elapsedSeconds : 0;
    return { ...s, recording: true, paused: true, frozenSeconds: seconds, startedAt: null };
  }
  return { ...s, recording: true, paused: false, startedAt: typeof p?.startedAt === "number" ? p.startedAt : null };
}

export const pillShown = (s: PillState) => s.recording && !s.hudVisible;
const clockRuns = (s: PillState) => s.recording && !s.paused && s.startedAt !== null;

export function elapsedText(s: PillState, now: number): string {
  if (s.paused) return formatElapsed(s.frozenSeconds);
  if (s.startedAt === null) return formatElapsed(0);
  return formatElapsed((now - s.startedAt) / 1000);
}

export interface PillView {
  state: PillState;
  text: string;
}

export interface PillModel {
  getSnapshot(): PillView;
  subscribe(listener: () => void): () => void;
  // Double-click: the hud comes back in the pill's place.
  openHud(): Promise<void>;
  start(): () => void;
}

export function createPillModel(deps: { shell: Shell; now?: () => number; report: (error: unknown, message: string) => void }): PillModel {
  const { shell, report } = deps;
  const now = deps.now ?? Date.now;
  let view: PillView = { state: INITIAL_PILL, text: formatElapsed(0) };
  let clock: ReturnType<typeof setInterval> | undefined;
  const listeners = new Set<() => void>();

  const publish = (state: PillState) => {
    view = { state, text: elapsedText(state, now()) };
    for (const l of [...listeners]) l();
  };
  const tick = () => publish(view.state);

  // Resolves once the window did what the rule asks (failures are reported, not thrown).
  const applyVisibility = async (before: PillState, after: PillState) => {
    if (pillShown(before) === pillShown(after)) return;
    const showing = pillShown(after);
    try {
      await (showing ? shell.window.show() : shell.window.hide());
    } catch (error) {
      report(error, showing ? "[pill] show failed" : "[pill] hide failed");
    }
  };

  const change = (next: PillState) => {
    const before = view.state;
    publish(next);
    if (clockRuns(next) !== clockRuns(before) || next.startedAt !== before.startedAt) {
      clearInterval(clock);
      clock = clockRuns(next) ? setInterval(tick, CLOCK_TICK_MS) : undefined;
    }
    return applyVisibility(before, next);
  };

  return {
    getSnapshot: () => view,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async openHud() {
      await change({ ...view.state, hudVisible: true });
      const hud = shell.windowByLabel("hud");
      try {
        await hud.show();
        await hud.setFocus();
      } catch (error) {
        report(error, "[pill] showing the hud failed");
      }
    },
    start() {
      const stops = [
        on(shell, "pill:recording-state", (p) => void change(applyRecordingState(view.state, p))),
        on(shell, "hud:visibility-changed", (p) => void change({ ...view.state, hudVisible: p?.visible === true })),
      ];
      return () => {
        clearInterval(clock);
        clock = undefined;
        stops.forEach((stop) => stop());
      };
    },
  };
}
