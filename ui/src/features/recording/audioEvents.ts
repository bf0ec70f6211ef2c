// What each native capture event does to the recording panel, as one pure step.

import type { TextKey } from "../../i18n";
import {
  applyTranscriptEvent,
  closeSource,
  HEADPHONES_STREAK,
  isSpeakerDominant,
  nextLevelStats,
  type LevelStats,
  type Source,
  type TranscriptState,
} from "./transcript";
import "../../i18n/chunkTexts/recording";

export type AudioEvent =
  | { kind: "started"; from_service?: boolean }
  | { kind: "stopped"; reason?: string; from_service?: boolean }
  | { kind: "recording_saved"; path: string; from_service?: boolean }
  | { kind: "warning"; message: string }
  | { kind: "levels"; mic_db: number; loopback_db: number }
  | { kind: "live" | "confirmed"; text: string; source: Source; speaker?: string | null; confidence?: number; start_ms?: number }
  | { kind: "recorded"; source: Source }
  | { kind: "meeting_created"; meeting_id: string }
  | { kind: "loopback_failed"; message: string }
  | { kind: "provider_error"; error_type?: string | null; reason?: string | null }
  | { kind: "provider_warning"; warning_type?: string | null; reason?: string | null };

export interface SessionView {
  transcript: TranscriptState;
  levels: { mic: number; loop: number };
  stats: LevelStats;
  showHeadphonesHint: boolean;
  loopbackError: string | null;
  meetingId: string | null;
  isRecording: boolean;
  isPaused: boolean;
}

export type Effect =
  | { type: "log"; event: AudioEvent }
  | { type: "toast"; level: "error" | "warning"; key: TextKey; reason?: string };

export function freshSessionView(): SessionView {
  return {
    transcript: { lines: [], open: {} },
    levels: { mic: -100, loop: -100 },
    stats: { micAvg: -100, loopAvg: -100, dominantStreak: 0 },
    showHeadphonesHint: true,
    loopbackError: null,
    meetingId: null,
    isRecording: false,
    isPaused: false,
  };
}

const text = (v: unknown): string | null => (typeof v === "string" && v !== "" ? v : null);

export function reduceAudioEvent(
  view: SessionView,
  event: AudioEvent,
  nextId: () => number,
): { view: SessionView; effects: Effect[] } {
  const same = (effects: Effect[] = []) => ({ view, effects });
  switch (event.kind) {
    case "started":
    case "warning":
    case "recording_saved":
      return same([{ type: "log", event }]);
    case "stopped":
      // The service's own "stopped" is not the capture ending; the session goes on.
      if (event.from_service) return same([{ type: "log", event }]);
      return { view: { ...view, isRecording: false }, effects: [{ type: "log", event }] };
    case "live":
    case "confirmed": {
      if (view.isPaused) return same();
      const transcript = applyTranscriptEvent(view.transcript, event, isSpeakerDominant(view.stats), nextId);
      return transcript === view.transcript ? same() : { view: { ...view, transcript }, effects: [] };
    }
    case "recorded":
      if (view.isPaused) return same();
      return { view: { ...view, transcript: closeSource(view.transcript, event.source) }, effects: [] };
    case "levels": {
      const stats = nextLevelStats(view.stats, event.mic_db, event.loopback_db);
      const hint = stats.dominantStreak >= HEADPHONES_STREAK ? true : view.showHeadphonesHint;
      return { view: { ...view, levels: { mic: event.mic_db, loop: event.loopback_db }, stats, showHeadphonesHint: hint }, effects: [] };
    }
    case "meeting_created":
      return { view: { ...view, meetingId: event.meeting_id }, effects: [] };
    case "loopback_failed":
      return { view: { ...view, loopbackError: event.message }, effects: [] };
    case "provider_error": {
      const reason = text(event.reason) ?? text(event.error_type);
      return same([reason ? { type: "toast", level: "error", key: "recording.providerError", reason } : { type: "toast", level: "error", key: "recording.providerErrorUnknown" }]);
    }
    case "provider_warning": {
      const reason = text(event.reason) ?? text(event.warning_type);
      return same(reason ? [{ type: "toast", level: "warning", key: "recording.providerWarning", reason }] : []);
    }
    default:
      return same();
  }
}
