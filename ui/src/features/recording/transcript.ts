// The live transcript as pure rules: lines from the capture's transcript events, echo suppression
// between the microphone and the system audio, and the level statistics behind the headphones hint.

import type { TranscriptLine, TranscriptSource } from "../../shell/events";

export type { TranscriptLine };
export type Source = TranscriptSource;

export interface TranscriptEvent {
  kind: "live" | "confirmed";
  text: string;
  source: Source;
  speaker?: string | null;
  confidence?: number;
  start_ms?: number;
}

// The line each source's next confirmed text is appended to.
export type OpenLines = Partial<Record<Source, number>>;

export interface TranscriptState {
  lines: TranscriptLine[];
  open: OpenLines;
}

export interface LevelStats {
  micAvg: number;
  loopAvg: number;
  dominantStreak: number;
}

export const INITIAL_LEVEL_STATS: LevelStats = { micAvg: -100, loopAvg: -100, dominantStreak: 0 };

// About ten seconds of level events (one every 100 ms).
export const HEADPHONES_STREAK = 100;

// A microphone line repeating what the speakers played shortly before is the room hearing them.
export const MIC_ECHO_WINDOW_MS = 3000;
// A speaker line arriving just after a microphone line with its words shows that line was echo.
export const SPEAKER_ECHO_WINDOW_MS = 800;

export function isSpeakerDominant(stats: Pick<LevelStats, "micAvg" | "loopAvg">): boolean {
  return stats.loopAvg >= -45 && stats.loopAvg - stats.micAvg >= 6;
}

export function nextLevelStats(stats: LevelStats, micDb: number, loopDb: number): LevelStats {
  const micAvg = stats.micAvg * 0.85 + micDb * 0.15;
  const loopAvg = stats.loopAvg * 0.85 + loopDb * 0.15;
  const dominantStreak = isSpeakerDominant({ micAvg, loopAvg }) ? stats.dominantStreak + 1 : 0;
  return { micAvg, loopAvg, dominantStreak };
}

export function normaliseText(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9\s']+/g, " ")
    .split(/\s+/)
    .filter((w) => w !== "")
    .join(" ");
}

const wordsOf = (normalised: string) => (normalised === "" ? [] : normalised.split(" "));

export function textsMatch(a: string, b: string, speakerDominant: boolean): boolean {
  const na = normaliseText(a);
  const nb = normaliseText(b);
  if (na === "" || nb === "") return false;
  if (na === nb) return true;
  const wa = wordsOf(na);
  const wb = wordsOf(nb);
  if (speakerDominant && wa.length >= 2 && wb.length >= 2 && Math.min(wa.length, wb.length) <= 4) {
    const [shorter, longer] = nb.length < na.length ? [nb, na] : [na, nb];
    if (` ${longer} `.includes(` ${shorter} `)) return true;
  }
  if (wa.length < 3 || wb.length < 3) return false;
  const [fewer, other] = wb.length < wa.length ? [wb, wa] : [wa, wb];
  const pool = new Set(other);
  const found = fewer.filter((w) => pool.has(w)).length;
  return found / fewer.length >= (speakerDominant ? 0.4 : 0.6);
}

const withoutLive = (lines: TranscriptLine[], source: Source) =>
  lines.filter((l) => l.isConfirmed || l.source !== source);

// Confirmed lines in arrival order, then the live lines.
function ordered(lines: TranscriptLine[]): TranscriptLine[] {
  return [...lines.filter((l) => l.isConfirmed), ...lines.filter((l) => !l.isConfirmed)];
}

// One live or confirmed event applied; `nextId` hands out ids unique within the page.
export function applyTranscriptEvent(
  state: TranscriptState,
  event: TranscriptEvent,
  speakerDominant: boolean,
  nextId: () => number,
): TranscriptState {
  const { source } = event;
  const startMs = event.start_ms ?? 0;
  if (event.text.trim() === "") {
    if (event.kind === "confirmed") return state;
    const lines = withoutLive(state.lines, source);
    return lines.length === state.lines.length ? state : { ...state, lines };
  }
  let lines = withoutLive(state.lines, source);
  const line = (isConfirmed: boolean): TranscriptLine => ({
    id: nextId(),
    isConfirmed,
    source,
    speaker: event.speaker ?? null,
    text: event.text,
    confidence: event.confidence ?? 0,
    start_ms: startMs,
  });
  if (event.kind === "live") {
    const live = line(false);
    return { lines: ordered([...lines, live]), open: { ...state.open, [source]: live.id } };
  }
  const near = (l: TranscriptLine, from: Source, windowMs: number) =>
    l.isConfirmed && l.source === from && Math.abs(l.start_ms - startMs) <= windowMs && textsMatch(l.text, event.text, speakerDominant);
  if (source === "microphone" && lines.some((l) => near(l, "speaker", MIC_ECHO_WINDOW_MS))) {
    return { ...state, lines };
  }
  if (source === "speaker") lines = lines.filter((l) => !near(l, "microphone", SPEAKER_ECHO_WINDOW_MS));
  const openId = state.open[source];
  const open = openId === undefined ? undefined : lines.find((l) => l.id === openId && l.isConfirmed);
  if (open) {
    const grown = { ...open, text: `${open.text} ${event.text}`.trim() };
    return { lines: lines.map((l) => (l === open ? grown : l)), open: state.open };
  }
  const added = line(true);
  return { lines: ordered([...lines, added]), open: { ...state.open, [source]: added.id } };
}

// The service's end of an utterance: the next confirmed text of the source starts a new line.
export function closeSource(state: TranscriptState, source: Source): TranscriptState {
  const open = { ...state.open };
  delete open[source];
  return { lines: withoutLive(state.lines, source), open };
}

const SPEAKER_ID = /^(mic|loop):\d+$/;
export const isSpeakerId = (id: string) => SPEAKER_ID.test(id);

// The number after the colon of a speaker id ("mic:<n>" or "loop:<n>"), or null.
export const speakerNumber = (id: string | null): number | null => {
  const m = id === null ? null : /^(?:mic|loop):(\d+)$/.exec(id);
  return m ? Number(m[1]) : null;
};

export interface LabelWords {
  // "SPEAKER <letter>" in the reader's language.
  letter?: (letter: string) => string;
  // What a speaker line without a speaker id shows (nothing unless given).
  unnamed?: string | null;
  // Names given here and not yet in `labels`; they win.
  renamed?: Record<string, string>;
}

// The one rule for a line's label, in the panel, the hud and a meeting's transcript: "YOU" for
// the user's side; the speaker's name when it has one; else "SPEAKER" and a letter by the
// speaker's number (0 is A, no number is A).
export function lineLabel(line: { source: string; speaker: string | null }, labels: Record<string, string>, words: LabelWords = {}): string | null {
  if (line.source === "microphone" || line.speaker?.startsWith("mic:")) return "YOU";
  if (line.speaker === null) return words.unnamed ?? null;
  const name = words.renamed?.[line.speaker] || labels[line.speaker];
  if (name) return name;
  const letter = String.fromCharCode(65 + (speakerNumber(line.speaker) ?? 0));
  return words.letter ? words.letter(letter) : `SPEAKER ${letter}`;
}

// mm:ss, with the hours in front (no leading zero) from one hour on.
export function formatElapsed(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  const two = (n: number) => String(n).padStart(2, "0");
  const h = Math.floor(s / 3600);
  const mmss = `${two(Math.floor((s % 3600) / 60))}:${two(s % 60)}`;
  return h > 0 ? `${h}:${mmss}` : mmss;
}
