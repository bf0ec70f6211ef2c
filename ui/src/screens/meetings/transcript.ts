// The transcript tab's lines, labels and speaker figures, and the live lines' rules.

import { avatarColor } from "../../lib/format";
import type { MeetingRecord, Transcript, Utterance } from "./record";
import { isObject } from "../../lib/isObject";
import { speakerNumber } from "../../features/recording/transcript";

export interface Line {
  id: number;
  source: string;
  speaker: string | null;
  text: string;
  start_ms: number;
}

export const linesOf = (utterances: readonly Utterance[]): Line[] =>
  utterances.map((u, i) => ({ id: i, source: u.source || "speaker", speaker: u.speaker_id, text: u.words, start_ms: u.start * 1000 }));

// "mic:0" is the microphone speaker's name, each "loop:" id its utterances' name.
export function labelsOf(utterances: readonly Utterance[]): Record<string, string> {
  const labels: Record<string, string> = {};
  for (const u of utterances) if (u.speaker_id && u.name && !(u.speaker_id in labels)) labels[u.speaker_id] = u.name;
  return labels;
}

export { speakerNumber };

export interface SpeakerFigure {
  id: string;
  name: string;
  seconds: number;
  share: number;
  color: string;
}

export function speakerFigures(t: Extract<Transcript, { kind: "structured" }>, labels: Record<string, string>): SpeakerFigure[] {
  const totals = new Map<string, number>();
  for (const u of t.utterances) {
    if (!u.speaker_id || u.speaker_id.startsWith("mic:")) continue;
    totals.set(u.speaker_id, (totals.get(u.speaker_id) ?? 0) + Math.max(0, u.end - u.start));
  }
  const sum = [...totals.values()].reduce((a, b) => a + b, 0);
  return [...totals]
    .sort((a, b) => (speakerNumber(a[0]) ?? 0) - (speakerNumber(b[0]) ?? 0))
    .map(([id, seconds]) => {
      const i = speakerNumber(id) ?? 0;
      return {
        id,
        name: labels[id] || t.participants[i] || `Speaker ${i + 1}`,
        seconds,
        share: sum > 0 ? seconds / sum : 0,
        color: avatarColor(id).background,
      };
    });
}

// The name a rename replaces: the speaker's label, else the microphone speaker's for a "mic:"
// id, else the participant at the id's number.
export function oldSpeakerName(id: string, labels: Record<string, string>, participants: readonly string[], micName: string | null): string | null {
  if (labels[id]) return labels[id]!;
  if (id.startsWith("mic:")) return micName;
  const n = speakerNumber(id);
  return n !== null ? (participants[n] ?? null) : null;
}

const fold = (s: string) => s.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();

// The pieces of a text with the matches of `search` marked, compared without accents or case.
export function highlight(text: string, search: string): { text: string; match: boolean }[] {
  const needle = fold(search.trim());
  if (!needle) return [{ text, match: false }];
  // Folding keeps one code unit per character for the scripts we match; map positions back.
  const chars = [...text];
  const folded = chars.map(fold);
  const pieces: { text: string; match: boolean }[] = [];
  let i = 0;
  let plain = "";
  while (i < chars.length) {
    let j = i;
    let acc = "";
    while (j < chars.length && acc.length < needle.length) acc += folded[j++];
    if (acc === needle) {
      if (plain) pieces.push({ text: plain, match: false });
      plain = "";
      pieces.push({ text: chars.slice(i, j).join(""), match: true });
      i = j;
    } else {
      plain += chars[i];
      i += 1;
    }
  }
  if (plain) pieces.push({ text: plain, match: false });
  return pieces;
}

export const matchesSearch = (text: string, search: string) => search.trim() === "" || text.toLowerCase().includes(search.trim().toLowerCase());

// Live lines from the transcription socket.
export interface LiveState {
  lines: Line[];
  // Speaker names in order of first appearance; "loop:<index>" is each one's id.
  speakers: string[];
  labels: Record<string, string>;
}

export function liveStartFrom(meeting: Pick<MeetingRecord, "transcript">): LiveState {
  const t = meeting.transcript;
  if (!t || t.kind !== "structured") return { lines: [], speakers: [], labels: {} };
  const labels: Record<string, string> = {};
  t.participants.forEach((p, i) => (labels[`loop:${i}`] = p));
  return { lines: linesOf(t.utterances), speakers: [...t.participants], labels };
}


// One socket message applied: a name map renames known speakers; an utterance adds (or, with
// `update`, replaces) the last line. Anything else changes nothing.
export function applyLiveMessage(state: LiveState, message: unknown): LiveState {
  if (!isObject(message)) return state;
  if (isObject(message.nameMap)) {
    const map = message.nameMap as Record<string, unknown>;
    const renamed = (n: string) => (typeof map[n] === "string" && map[n] !== "" ? (map[n] as string) : n);
    const labels: Record<string, string> = {};
    for (const [id, name] of Object.entries(state.labels)) labels[id] = renamed(name);
    return { ...state, speakers: state.speakers.map(renamed), labels };
  }
  const u = message.utterance;
  if (!isObject(u)) return state;
  const words = typeof u.words === "string" ? u.words : "";
  const start = typeof u.start === "number" && Number.isFinite(u.start) ? u.start : 0;
  const name = typeof u.speaker === "string" ? u.speaker : "";
  let { speakers, labels } = state;
  let index = speakers.indexOf(name);
  if (index < 0) {
    index = speakers.length;
    speakers = [...speakers, name];
    labels = { ...labels, [`loop:${index}`]: name };
  }
  const line = (id: number): Line => ({ id, source: "speaker", speaker: `loop:${index}`, text: words, start_ms: start * 1000 });
  const last = state.lines[state.lines.length - 1];
  const lines = message.update === true && last ? [...state.lines.slice(0, -1), line(last.id)] : [...state.lines, line(state.lines.length)];
  return { lines, speakers, labels };
}
