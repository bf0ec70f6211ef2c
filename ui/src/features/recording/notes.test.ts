import { afterEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell } from "../../shell";
import { createAppStore } from "../../stores/appStore";
import type { MeetingNote, MeetingScope } from "../../api/meetings";
import { createRecordingController, type ControllerDeps, type StoppedRecording } from "./controller";
import { createNotesWriter } from "./meetingSync";
import * as N from "./notes";
import { meetingIdOf } from "./upload";

type Op = ["add", number] | ["edit", number] | ["save", number, string] | ["cancel", number] | ["delete", number];

const run = (ops: Op[]) =>
  ops.reduce((s, op) => {
    switch (op[0]) {
      case "add":
        return N.addNote(s, 0, op[1]);
      case "edit":
        return N.editNote(s, op[1]);
      case "save":
        return N.saveNote(s, op[1], op[2]);
      case "cancel":
        return N.cancelNoteEdit(s, op[1]);
      case "delete":
        return N.deleteNote(s, op[1]);
    }
  }, N.noNotes());

const texts = (s: N.NotesState) => [s.notes.map((n) => `${n.localKey}:${n.text}`), s.editingNoteKey] as const;

describe("the panel's notes", () => {
  it.each<[string, Op[], string[], number | null]>([
    ["a new note opens for editing and saving stores its trimmed text", [["add", 1], ["save", 1, "  agenda  "]], ["1:agenda"], null],
    ["a second note cannot be added while one is edited", [["add", 1], ["add", 2]], ["1:"], 1],
    ["cancelling a note that never had text removes it", [["add", 1], ["cancel", 1]], [], null],
    ["cancelling an edit keeps the text saved before", [["add", 1], ["save", 1, "a"], ["edit", 1], ["cancel", 1]], ["1:a"], null],
    ["saving blank text is cancelling", [["add", 1], ["save", 1, "a"], ["edit", 1], ["save", 1, "  "]], ["1:a"], null],
    ["deleting the note being edited closes the editor", [["add", 1], ["save", 1, "a"], ["add", 2], ["delete", 2]], ["1:a"], null],
    ["another note cannot be opened while one is edited", [["add", 1], ["save", 1, "a"], ["add", 2], ["edit", 1]], ["1:a", "2:"], 2],
  ])("%s", (_name, ops, notes, editing) => {
    expect(texts(run(ops))).toEqual([notes, editing]);
  });

  it("gives the meeting only notes with text, as type, start and text", () => {
    const s = run([["add", 1], ["save", 1, "kept"], ["add", 2]]);
    expect(N.meetingNotes(s.notes)).toEqual([{ type: "note", start: 0, text: "kept" }]);
  });

  it.each([
    [{ meeting_id: "m-1", utterance_count: 3 }, "m-1"],
    [{ meeting_id: 42 }, "42"],
    [{ meeting_id: "" }, null],
    [{ id: "m-1" }, null],
    ["m-1", null],
  ])("the upload's answer %o names the meeting %s", (answer, id) => {
    expect(meetingIdOf(answer)).toBe(id);
  });
});

describe("writing the notes to the meeting", () => {
  it("writes one list at a time and only the newest waiting one, so an older list never lands last", async () => {
    const writes: string[] = [];
    const gates: (() => void)[] = [];
    const w = createNotesWriter(
      (_scope, id, notes) =>
        new Promise<void>((resolve) => {
          writes.push(`${id}:${notes.map((n) => n.text).join(",")}`);
          gates.push(resolve);
        }),
      () => undefined,
    );
    const scope = { orgName: "o", projectName: "p" };
    const note = (text: string): MeetingNote => ({ type: "note", start: 0, text });
    w.write(scope, "m", [note("a")]);
    w.write(scope, "m", [note("a"), note("b")]);
    w.write(scope, "m", [note("a"), note("b"), note("c")]);
    w.write(scope, "other", [note("x")]);
    while (gates.length) {
      gates.shift()!();
      await new Promise((r) => setTimeout(r, 0));
    }
    await w.idle();
    expect(writes).toEqual(["m:a", "other:x", "m:a,b,c"]);
  });
});

interface Rig {
  deps: ControllerDeps;
  emit(event: unknown): void;
  flush(): Promise<void>;
  saves: [string, MeetingNote[]][];
  renames: [string, string][];
  reports: string[];
  toasts: string[];
  stale: number;
  uploads: StoppedRecording[];
}

function rig(over: Partial<ControllerDeps> & { uploadAnswer?: unknown; failRename?: number } = {}): Rig {
  const host = createMockShellHost();
  host.handle("audio_get_recording_path", () => "/logs/rec.wav");
  host.handle("audio_start", () => null);
  host.handle("audio_stop", () => null);
  const store = createAppStore((cb) => cb());
  store.setState({ authToken: "tok" });
  let failRename = over.failRename ?? 0;
  const r: Rig = {
    saves: [],
    renames: [],
    reports: [],
    toasts: [],
    stale: 0,
    uploads: [],
    emit: (e) => host.emitNative("audio_event", e),
    flush: async () => {
      for (let i = 0; i < 10; i++) await Promise.resolve();
    },
    deps: undefined as unknown as ControllerDeps,
  };
  const scoped = (scope: MeetingScope, id: string) => `${scope.orgName}/${scope.projectName}/${id}`;
  r.deps = {
    shell: createShell(host.window("main")),
    store,
    toast: { success: () => undefined, error: (m) => r.toasts.push(m), warning: () => undefined },
    t: (key) => key,
    scope: () => ({ orgName: "acme", projectName: "main" }),
    wsOrigin: "ws://127.0.0.1:8791",
    randomUUID: () => "11111111-1111-4111-8111-111111111111",
    report: (_e, stage) => r.reports.push(stage),
    upload: async (rec) => {
      r.uploads.push(rec);
      await rec.finalised;
      return over.uploadAnswer ?? { meeting_id: "up-1", utterance_count: 2, duration_s: 9.5 };
    },
    saveNotes: async (scope, id, notes) => void r.saves.push([scoped(scope, id), notes]),
    renameMeeting: async (scope, id, title) => {
      if (failRename-- > 0) throw new Error("offline");
      r.renames.push([scoped(scope, id), title]);
    },
    meetingsChanged: () => void r.stale++,
    ...over,
  };
  return r;
}

// The real microtask queue drives the mock shell; only the debounce and the clock are faked.
const fakeTimers = () => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });

describe("notes and title of a recording", () => {
  afterEach(() => vi.useRealTimers());

  it("keeps the notes of a recording the service made no meeting of, and saves them to the meeting the upload made", async () => {
    fakeTimers();
    const r = rig();
    const c = createRecordingController(r.deps);
    c.addNote();
    c.saveNote(1, "Before we start");
    await c.start();
    vi.advanceTimersByTime(4000);
    c.addNote();
    c.saveNote(2, "  Budget is agreed  ");
    c.addNote();
    c.draftNote(3, "   "); // an editor holding nothing at the stop adds nothing
    c.setTitle("Weekly sync");
    expect(r.deps.store.getSnapshot().instantMeetingNotes).toHaveLength(3);
    await c.stop();
    expect(c.getSnapshot().notes).toEqual([]);
    expect(r.deps.store.getSnapshot().instantMeetingNotes).toEqual([]);
    r.emit({ kind: "recording_saved", path: "/logs/rec.wav" });
    await vi.waitFor(() => expect(r.saves).toHaveLength(1));
    expect(r.uploads[0]!.title).toBe("Weekly sync");
    expect(r.saves).toEqual([
      [
        "acme/main/up-1",
        [
          { type: "note", start: 0, text: "Before we start" },
          { type: "note", start: 4, text: "Budget is agreed" },
        ],
      ],
    ]);
    expect(r.stale).toBe(1);
    expect(r.renames).toEqual([]);
  });

  it("keeps what the open editor holds at the stop, as if it had been saved", async () => {
    const r = rig();
    const c = createRecordingController(r.deps);
    await c.start();
    c.addNote();
    c.draftNote(1, "half a thought");
    c.cancelNoteEdit(1);
    c.addNote();
    c.draftNote(2, " typed, not saved ");
    await c.stop();
    r.emit({ kind: "stopped" });
    await vi.waitFor(() => expect(r.saves).toHaveLength(1));
    expect(r.saves[0]![1].map((n) => n.text)).toEqual(["typed, not saved"]);
  });

  it("reports notes it cannot place when the upload's answer names no meeting", async () => {
    const r = rig({ uploadAnswer: { ok: true } });
    const c = createRecordingController(r.deps);
    await c.start();
    c.addNote();
    c.saveNote(1, "kept");
    await c.stop();
    r.emit({ kind: "stopped" });
    await vi.waitFor(() => expect(r.reports).toEqual(["post-stop-notes"]));
    expect(r.saves).toEqual([]);
    expect(r.toasts).toEqual(["recording.notesNotSaved"]);
  });

  it.each([
    ["with notes, the user hears they are lost", true, ["recording.notesNotSaved"]],
    ["without notes, the user is shown nothing", false, []],
  ])("a failed upload is reported; %s", async (_name, withNote, toasts) => {
    const r = rig({ upload: async () => Promise.reject(new Error("Not authenticated")) });
    const c = createRecordingController(r.deps);
    await c.start();
    if (withNote) {
      c.addNote();
      c.saveNote(1, "kept");
    }
    await c.stop();
    r.emit({ kind: "stopped" });
    await vi.waitFor(() => expect(r.reports).toEqual(["post-stop-upload"]));
    expect(r.toasts).toEqual(toasts);
  });

  it("saves the notes written before the meeting existed once it does, then every change, and marks the lists stale once", async () => {
    const r = rig();
    const c = createRecordingController(r.deps);
    await c.start();
    c.addNote();
    c.saveNote(1, "early");
    expect(r.saves).toEqual([]);
    r.emit({ kind: "meeting_created", meeting_id: "m-5" });
    await r.flush();
    r.emit({ kind: "meeting_created", meeting_id: "m-5" });
    await r.flush();
    c.addNote();
    c.saveNote(2, "late");
    await r.flush();
    c.deleteNote(1);
    await r.flush();
    expect(r.saves.map(([id, notes]) => [id, notes.map((n) => n.text)])).toEqual([
      ["acme/main/m-5", ["early"]],
      ["acme/main/m-5", ["early", "late"]],
      ["acme/main/m-5", ["late"]],
    ]);
    expect(r.stale).toBe(1);
    expect(r.deps.store.getSnapshot().instantMeetingId).toBe("m-5");
    await c.stop();
    await r.flush();
    // The stop empties the panel; it never writes the empty list over the meeting's notes.
    expect(r.saves).toHaveLength(3);
  });

  it("tells the user when the notes could not be saved", async () => {
    const r = rig({ saveNotes: async () => Promise.reject(new Error("HTTP 500")) });
    const c = createRecordingController(r.deps);
    await c.start();
    r.emit({ kind: "meeting_created", meeting_id: "m-1" });
    await r.flush();
    c.addNote();
    c.saveNote(1, "lost?");
    await vi.waitFor(() => expect(r.reports).toEqual(["notes-save"]));
    expect(r.toasts).toEqual(["recording.notesNotSaved"]);
  });

  type Step = ["title", string] | ["meeting", string] | ["wait", number] | ["stop"];
  it.each<[string, Step[], string[], { failRename?: number }?]>([
    ["a title still changing within 600 ms renames nothing yet", [["meeting", "m"], ["title", "W"], ["wait", 300], ["title", "Weekly"], ["wait", 599]], []],
    ["a title that held for 600 ms renames the meeting once", [["meeting", "m"], ["title", "W"], ["wait", 300], ["title", "Weekly"], ["wait", 600], ["wait", 5000]], ["Weekly"]],
    ["the title the meeting was made with renames nothing", [["meeting", "m"], ["title", "Untitled Meeting "], ["wait", 700]], []],
    ["a title typed before the meeting existed renames it when it appears", [["title", "Early"], ["wait", 700], ["meeting", "m"], ["wait", 600]], ["Early"]],
    ["a blank title renames nothing", [["meeting", "m"], ["title", "   "], ["wait", 700]], []],
    ["without a meeting nothing is renamed", [["title", "Alone"], ["wait", 700]], []],
    ["a stop within the delay writes the title still waiting", [["meeting", "m"], ["title", "Last word"], ["wait", 100], ["stop"]], ["Last word"]],
    ["going back to a title already sent renames again", [["meeting", "m"], ["title", "A"], ["wait", 600], ["title", "B"], ["wait", 600], ["title", "A"], ["wait", 600]], ["A", "B", "A"]],
    ["a failed rename is tried again at the stop", [["meeting", "m"], ["title", "Retry me"], ["wait", 600], ["stop"]], ["Retry me"], { failRename: 1 }],
  ])("%s", async (_name, steps, expected, over) => {
    fakeTimers();
    const r = rig(over);
    const c = createRecordingController(r.deps);
    await c.start();
    for (const step of steps) {
      if (step[0] === "title") c.setTitle(step[1]);
      else if (step[0] === "wait") vi.advanceTimersByTime(step[1]);
      else if (step[0] === "meeting") {
        r.emit({ kind: "meeting_created", meeting_id: step[1] });
        await r.flush();
      } else await c.stop();
      await r.flush();
    }
    expect(r.renames.map(([, t]) => t)).toEqual(expected);
    if (over?.failRename) expect(r.reports).toEqual(["auto-rename"]);
    for (const [id] of r.renames) expect(id).toBe("acme/main/m");
  });
});
