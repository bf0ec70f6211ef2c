// What the stand-in's batch transcription "finds" in an upload. Nothing is recognised: the lines
// are the ones the stream said while the recording was made, with their own times, or for a file
// recorded elsewhere the script's lines laid out over the file's length. Either way the meeting
// ends with utterances, speakers and times, as a real batch transcription leaves it.

import type { Json, ScriptLine } from "./script.js";

export interface Utterance {
  name: string;
  start: number;
  end: number;
  words: string;
  source: "microphone" | "speaker";
  channel: number;
  speaker_id: string;
}

// The user's side of a recording; the meeting screens label it by its source anyway.
export const MICROPHONE_NAME = "You";
const speakerName = (n: number) => `Speaker ${n + 1}`;

// The length of a PCM WAV from its header: the data chunk's size over the byte rate. Null for
// anything that is not a readable WAV.
export function wavSeconds(bytes: Buffer): number | null {
  if (bytes.length < 12 || bytes.toString("ascii", 0, 4) !== "RIFF" || bytes.toString("ascii", 8, 12) !== "WAVE") return null;
  let byteRate = 0;
  for (let at = 12; at + 8 <= bytes.length; ) {
    const id = bytes.toString("ascii", at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === "fmt " && at + 20 <= bytes.length) byteRate = bytes.readUInt32LE(at + 16);
    if (id === "data") {
      if (byteRate <= 0) return null;
      // A capture cut short may leave the size unwritten (0 or too large): what is there counts.
      const held = Math.min(size === 0 ? Number.MAX_SAFE_INTEGER : size, bytes.length - at - 8);
      return held / byteRate;
    }
    at += 8 + size + (size % 2);
  }
  return null;
}

function utterance(text: string, channel: number, speaker: number | undefined, start: number, end: number): Utterance {
  const mic = channel === 0;
  return {
    name: mic ? MICROPHONE_NAME : speakerName(speaker ?? 0),
    start,
    end,
    words: text,
    source: mic ? "microphone" : "speaker",
    channel: mic ? 0 : 1,
    speaker_id: mic ? "mic:0" : `loop:${speaker ?? 0}`,
  };
}

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);
const seconds = (ms: unknown) => (typeof ms === "number" && Number.isFinite(ms) ? Math.round(ms) / 1000 : null);

// The final lines a stream sent, in the order it sent them.
export function utterancesFromStream(sent: readonly unknown[]): Utterance[] {
  const out: Utterance[] = [];
  for (const m of sent) {
    if (!isObject(m) || m.kind !== "final" || typeof m.text !== "string" || m.text.trim() === "") continue;
    const start = seconds(m.start_ms) ?? 0;
    const end = Math.max(start, seconds(m.end_ms) ?? start);
    out.push(utterance(m.text, typeof m.channel === "number" ? m.channel : 0, typeof m.speaker === "number" ? m.speaker : undefined, start, end));
  }
  return out;
}

// The script's lines side by side over `length` seconds, each keeping a tenth of its share as a
// pause before the next.
export function utterancesFromScript(lines: readonly ScriptLine[], length: number): Utterance[] {
  if (lines.length === 0 || !(length > 0)) return [];
  const share = length / lines.length;
  const r = (v: number) => Math.round(v * 1000) / 1000;
  return lines.map((l, i) => utterance(l.text, l.channel, l.speaker, r(i * share), r(i * share + share * 0.9)));
}

// The meeting's transcript: the speakers other than the user by their number, then the lines.
export function transcriptOf(utterances: readonly Utterance[]): { participants: string[]; utterances: Utterance[] } {
  const loops = [...new Set(utterances.filter((u) => u.source === "speaker").map((u) => Number(u.speaker_id.slice("loop:".length))))];
  const participants: string[] = [];
  for (let n = 0; n <= Math.max(-1, ...loops); n++) participants.push(speakerName(n));
  return { participants, utterances: [...utterances] };
}
