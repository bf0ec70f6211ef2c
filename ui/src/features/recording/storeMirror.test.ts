import { describe, expect, it } from "vitest";
import { createAppStore } from "../../stores/appStore";
import { mirrorPatch, mirrorToStore, type MirroredPanel } from "./storeMirror";

const base: MirroredPanel = { transcript: { lines: [], open: {} }, isPaused: false, meetingId: null, notes: [], speakerLabels: {}, elapsed: 0 };
const note = { type: "note" as const, text: "a", start: 1, localKey: 1 };

describe("the panel mirrored into the store", () => {
  it.each<[string, Partial<MirroredPanel>, Record<string, unknown>]>([
    ["nothing changed", {}, {}],
    ["new speaker labels", { speakerLabels: { "loop:1": "Dana" } }, { instantMeetingSpeakerLabels: { "loop:1": "Dana" } }],
    ["a pause", { isPaused: true }, { instantMeetingPaused: true }],
    ["a clock tick", { elapsed: 4 }, { instantMeetingElapsed: 4 }],
    ["the meeting named", { meetingId: "m-1" }, { instantMeetingId: "m-1" }],
    ["new notes", { notes: [note] }, { instantMeetingNotes: [note] }],
  ])("%s", (_name, change, patch) => {
    expect(mirrorPatch(base, { ...base, ...change })).toEqual(patch);
  });

  it("never clears the meeting id itself, and hands the transcript to the store's own setter", () => {
    expect(mirrorPatch({ ...base, meetingId: "m-1" }, base)).toEqual({});
    const store = createAppStore((cb) => cb());
    const line = { id: 1, isConfirmed: true, source: "speaker" as const, speaker: null, text: "hi", confidence: 1, start_ms: 0 };
    mirrorToStore(store, base, { ...base, transcript: { lines: [line], open: {} }, elapsed: 2 });
    expect(store.getSnapshot()).toMatchObject({ instantMeetingTranscript: [line], instantMeetingElapsed: 2 });
  });
});
