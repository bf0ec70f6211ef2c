import { describe, expect, it } from "vitest";
import {
  applyTranscriptEvent,
  closeSource,
  formatElapsed,
  INITIAL_LEVEL_STATS,
  isSpeakerDominant,
  lineLabel,
  nextLevelStats,
  normaliseText,
  textsMatch,
  type Source,
  type TranscriptState,
} from "./transcript";

describe("the echo rule", () => {
  it.each([
    ["equal after normalising", "yes", "Yes!", false, true],
    ["punctuation and case do not matter", "thanks glad to be here", "Thanks, glad to be here.", false, true],
    ["word overlap of 3 in 3", "I think so", "I think we agreed so", false, true],
    ["word overlap below 0.6", "we ship it on friday", "they said the release slips", false, false],
    ["two words never overlap-match without dominance", "ship it", "I think we should ship it today", false, false],
    ["containment when the speakers dominate", "ship it", "I think we should ship it today", true, true],
    ["containment needs whole words", "hip it", "I think we should ship it today", true, false],
    ["containment needs one side of at most 4 words", "we should ship it today", "I think we should ship it today now", true, true],
    ["dominance lowers the overlap bar to 0.4", "alpha beta gamma delta epsilon", "alpha beta zeta eta theta", true, true],
    ["without dominance 2 of 5 is no match", "alpha beta gamma delta epsilon", "alpha beta zeta eta theta", false, false],
    ["an empty text matches nothing", "...", "...", true, false],
    ["repeated words are counted each time", "so so so", "so what now then", false, true],
    ["the apostrophe stays part of a word", "don't stop", "dont stop", false, false],
  ])("%s", (_name, a, b, dominant, expected) => {
    expect(textsMatch(a, b, dominant)).toBe(expected);
    expect(textsMatch(b, a, dominant)).toBe(expected);
  });

  it("normalises runs of other characters to one space and keeps ASCII letters, digits and apostrophes", () => {
    expect(normaliseText("  Héllo—World!! It's 2 o'clock ")).toBe("h llo world it's 2 o'clock");
  });
});

type Ev = [kind: "live" | "confirmed" | "recorded", source: Source, text?: string, startMs?: number];

function run(events: Ev[], dominant = false): { lines: string[]; state: TranscriptState } {
  let id = 0;
  let state: TranscriptState = { lines: [], open: {} };
  for (const [kind, source, text = "", startMs = 0] of events) {
    state =
      kind === "recorded"
        ? closeSource(state, source)
        : applyTranscriptEvent(state, { kind, source, text, start_ms: startMs, speaker: null, confidence: 0.9 }, dominant, () => ++id);
  }
  const lines = state.lines.map((l) => `${l.isConfirmed ? "C" : "L"} ${l.source[0]} ${l.text}`);
  return { lines, state };
}

describe("the transcript rules", () => {
  it.each<[string, Ev[], string[]]>([
    ["a microphone echo 2500 ms after the speaker line is dropped", [["confirmed", "speaker", "Thanks, glad to be here.", 1000], ["confirmed", "microphone", "thanks glad to be here", 3500]], ["C s Thanks, glad to be here."]],
    ["one 3500 ms after it stays", [["confirmed", "speaker", "Thanks, glad to be here.", 1000], ["confirmed", "microphone", "thanks glad to be here", 4500]], ["C s Thanks, glad to be here.", "C m thanks glad to be here"]],
    ["a speaker line removes a matching microphone line 700 ms earlier", [["confirmed", "microphone", "see you on monday", 1000], ["confirmed", "speaker", "See you on Monday!", 1700]], ["C s See you on Monday!"]],
    ["but not one 900 ms earlier", [["confirmed", "microphone", "see you on monday", 1000], ["confirmed", "speaker", "See you on Monday!", 1900]], ["C m see you on monday", "C s See you on Monday!"]],
    ["consecutive confirmed segments of one source grow one line", [["confirmed", "speaker", "Hello", 0], ["confirmed", "speaker", "there.", 900]], ["C s Hello there."]],
    ["a recorded event between them makes two lines", [["confirmed", "speaker", "Hello", 0], ["recorded", "speaker"], ["confirmed", "speaker", "there.", 900]], ["C s Hello", "C s there."]],
    ["a live line between them makes two lines", [["confirmed", "speaker", "Hello", 0], ["live", "speaker", "the", 800], ["confirmed", "speaker", "there.", 900]], ["C s Hello", "C s there."]],
    ["a blank live event removes the source's live line only", [["live", "speaker", "hel", 0], ["live", "microphone", "yes", 0], ["live", "speaker", "  ", 0]], ["L m yes"]],
    ["a blank confirmed event changes nothing", [["live", "speaker", "hel", 0], ["confirmed", "speaker", " ", 0]], ["L s hel"]],
    ["a live line replaces the source's previous one and stays after the confirmed lines", [["live", "microphone", "a", 0], ["live", "microphone", "ab", 0], ["confirmed", "speaker", "Right.", 0]], ["C s Right.", "L m ab"]],
    ["segments of the two sources interleave as lines of their own", [["confirmed", "speaker", "One", 0], ["confirmed", "microphone", "Two", 5000], ["confirmed", "speaker", "three", 9000]], ["C s One three", "C m Two"]],
  ])("%s", (_name, events, expected) => {
    expect(run(events).lines).toEqual(expected);
  });

  it("keeps a grown line's id and start, and hands every new line a new id", () => {
    const { state } = run([["confirmed", "speaker", "Hello", 100], ["confirmed", "speaker", "again", 900], ["live", "speaker", "x", 1000], ["confirmed", "speaker", "more", 1200]]);
    expect(state.lines.map((l) => [l.id, l.start_ms])).toEqual([[1, 100], [3, 1200]]);
  });

  it("forgets an open line that echo removal took out of the list", () => {
    const { lines } = run([["confirmed", "microphone", "see you on monday", 1000], ["confirmed", "speaker", "See you on Monday!", 1500], ["confirmed", "microphone", "bye", 6000]]);
    expect(lines).toEqual(["C s See you on Monday!", "C m bye"]);
  });
});

describe("level statistics", () => {
  it("average with 0.85 of the old value and count dominant events", () => {
    const once = nextLevelStats(INITIAL_LEVEL_STATS, -60, -20);
    expect(once.micAvg).toBeCloseTo(-94);
    expect(once.loopAvg).toBeCloseTo(-88);
    expect(once.dominantStreak).toBe(0);
    let s = INITIAL_LEVEL_STATS;
    for (let i = 0; i < 40; i++) s = nextLevelStats(s, -60, -20);
    expect(isSpeakerDominant(s)).toBe(true);
    const streak = s.dominantStreak;
    expect(streak).toBeGreaterThan(0);
    expect(nextLevelStats(s, -60, -20).dominantStreak).toBe(streak + 1);
    let quiet = s;
    for (let i = 0; i < 40; i++) quiet = nextLevelStats(quiet, -20, -20);
    expect(quiet.dominantStreak).toBe(0);
  });

  it.each([
    [-45, -51, true],
    [-45, -50.5, false],
    [-45.5, -70, false],
    [-10, -16, true],
  ])("loop %d against mic %d is speaker-dominant: %s", (loopAvg, micAvg, expected) => {
    expect(isSpeakerDominant({ loopAvg, micAvg })).toBe(expected);
  });
});

describe("labels and times", () => {
  it.each([
    [{ source: "microphone" as const, speaker: "mic:3" }, {}, "YOU"],
    [{ source: "speaker" as const, speaker: "loop:0" }, {}, "SPEAKER A"],
    [{ source: "speaker" as const, speaker: "loop:1" }, {}, "SPEAKER B"],
    [{ source: "speaker" as const, speaker: "loop:" }, {}, "SPEAKER A"],
    [{ source: "speaker" as const, speaker: null }, {}, null],
    [{ source: "speaker" as const, speaker: "loop:1" }, { "loop:1": "Dana" }, "Dana"],
    [{ source: "speaker" as const, speaker: "mic:1" }, { "mic:1": "Ada" }, "YOU"],
    [{ source: "speaker" as const, speaker: "loop:x" }, {}, "SPEAKER A"],
  ])("line %o with labels %o reads %s", (line, labels, expected) => {
    expect(lineLabel(line, labels)).toBe(expected);
  });

  it.each([
    [0, "00:00"],
    [59.9, "00:59"],
    [61, "01:01"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [36_061, "10:01:01"],
  ])("%d seconds read %s", (seconds, text) => {
    expect(formatElapsed(seconds)).toBe(text);
  });
});
