// What the stand-in speech-to-text service says during a stream, driven by how many audio frames
// have come in (the client sends one every 100 ms), so a test's lines arrive in a known order
// however slow the machine is.

export type Json = Record<string, unknown>;

export interface ScriptLine {
  text: string;
  // 0 is the microphone side of the stream, anything else the system audio.
  channel: number;
  speaker?: number;
}

export interface ScriptSettings {
  // Lines said in turn, one every `every` frames: a partial transcript half-way, then the final
  // one and the end of the utterance.
  transcript: ScriptLine[];
  every: number;
  // Sent after the first frame: the service made a meeting record for the stream.
  meetingId: string | null;
  // Sent after the given number of lines.
  providerError: { error_type?: string; reason?: string; afterLines: number } | null;
  // Raw messages at given frames, for anything the lines do not cover (levels, warnings, text
  // the client cannot read).
  steps: { afterFrames: number; message: unknown }[];
}

export const defaultScript = (): ScriptSettings => ({
  transcript: [
    { text: "Hello, can everyone hear me?", channel: 0 },
    { text: "Yes, loud and clear.", channel: 1, speaker: 0 },
    { text: "Great, let's get started with the weekly update.", channel: 0 },
    { text: "I'll share my screen in a second.", channel: 1, speaker: 1 },
  ],
  every: 20,
  meetingId: null,
  providerError: null,
  steps: [],
});

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

// A test's changes over the defaults; anything malformed is refused whole.
export function scriptFrom(patch: Json, base: ScriptSettings = defaultScript()): ScriptSettings {
  const out: ScriptSettings = { ...base };
  if ("transcript" in patch) {
    if (!Array.isArray(patch.transcript)) throw new Error("transcript is a list of lines");
    out.transcript = patch.transcript.map((l: unknown) => {
      if (!isObject(l) || typeof l.text !== "string" || !Number.isInteger(l.channel)) throw new Error("a line is {text, channel, speaker?}");
      return { text: l.text, channel: l.channel as number, ...(Number.isInteger(l.speaker) ? { speaker: l.speaker as number } : {}) };
    });
  }
  if ("every" in patch) {
    if (!Number.isInteger(patch.every) || (patch.every as number) < 2) throw new Error("every is a whole number of frames, at least 2");
    out.every = patch.every as number;
  }
  if ("meetingId" in patch) {
    if (patch.meetingId !== null && typeof patch.meetingId !== "string") throw new Error("meetingId is text or null");
    out.meetingId = patch.meetingId;
  }
  if ("providerError" in patch) {
    const e = patch.providerError;
    if (e !== null && (!isObject(e) || !Number.isInteger(e.afterLines))) throw new Error("providerError is {error_type?, reason?, afterLines}");
    out.providerError = e as ScriptSettings["providerError"];
  }
  if ("steps" in patch) {
    if (!Array.isArray(patch.steps) || !patch.steps.every((s) => isObject(s) && Number.isInteger(s.afterFrames) && "message" in s))
      throw new Error("steps is a list of {afterFrames, message}");
    out.steps = patch.steps as ScriptSettings["steps"];
  }
  return out;
}

// Every message of the script, in the order it goes out, each with the frame count after which it
// is due (0: right after the hello).
export function scheduled(s: ScriptSettings): { afterFrames: number; message: unknown }[] {
  const out: { afterFrames: number; message: unknown }[] = [{ afterFrames: 0, message: { kind: "started" } }];
  if (s.meetingId !== null) out.push({ afterFrames: 1, message: { kind: "meeting_created", meeting_id: s.meetingId } });
  s.transcript.forEach((line, i) => {
    const end = (i + 1) * s.every;
    const fragment = { channel: line.channel, ...(line.speaker !== undefined ? { speaker: line.speaker } : {}), start_ms: (end - s.every) * 100 + 200 };
    const words = line.text.split(" ");
    const partial = words.slice(0, Math.max(1, Math.ceil(words.length / 2))).join(" ");
    out.push({ afterFrames: end - Math.floor(s.every / 2), message: { kind: "interim", text: partial, confidence: 0.6, ...fragment } });
    out.push({ afterFrames: end, message: { kind: "final", text: line.text, confidence: 0.93, ...fragment, end_ms: end * 100 } });
    out.push({ afterFrames: end, message: { kind: "utterance_end", channel: line.channel } });
    if (s.providerError && s.providerError.afterLines === i + 1) {
      const { afterLines: _, ...members } = s.providerError;
      out.push({ afterFrames: end, message: { kind: "provider_error", ...members } });
    }
  });
  if (s.providerError && s.providerError.afterLines === 0) {
    const { afterLines: _, ...members } = s.providerError;
    out.push({ afterFrames: 1, message: { kind: "provider_error", ...members } });
  }
  out.push(...s.steps);
  // Stable: messages due at the same frame keep the order above.
  return out.map((m, i) => ({ m, i })).sort((a, b) => a.m.afterFrames - b.m.afterFrames || a.i - b.i).map(({ m }) => m);
}
