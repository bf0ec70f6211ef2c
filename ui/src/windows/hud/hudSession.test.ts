import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell } from "../../shell";
import { createAppStore } from "../../stores/appStore";
import { createHudSession, hudLineLabel, mergeLabels } from "./hudSession";
import { isInside, watchHover, HOVER_POLL_MS } from "./hover";

describe("speaker labels in the hud", () => {
  it.each([
    ["a name given here survives a sync that lacks the speaker", { "loop:0": "Ana" }, { "loop:1": "Dana" }, { "loop:0": "Ana" }, { "loop:0": "Ana", "loop:1": "Dana" }],
    ["a name given here survives a sync that still has the old name", { "loop:0": "Ana" }, { "loop:0": "SPEAKER A" }, { "loop:0": "Ana" }, { "loop:0": "Ana" }],
    ["once the main window carries the name, it leads again", { "loop:0": "Ana" }, { "loop:0": "Ana" }, {}, { "loop:0": "Ana" }],
    ["names the hud never touched come from the main window", {}, { "mic:0": "Me", "loop:2": "Kim" }, {}, { "mic:0": "Me", "loop:2": "Kim" }],
  ])("%s", (_name, own, incoming, ownAfter, labels) => {
    expect(mergeLabels(incoming, own)).toEqual({ labels, own: ownAfter });
  });

  it.each([
    [{ source: "speaker", speaker: "loop:1" }, { "loop:1": "Dana" }, "Dana"],
    [{ source: "speaker", speaker: "loop:1" }, {}, "SPEAKER B"],
    [{ source: "speaker", speaker: "loop:x" }, {}, "SPEAKER A"],
    [{ source: "speaker", speaker: null }, {}, "Virtual"],
    [{ source: "microphone", speaker: "mic:0" }, { "mic:0": "Ada" }, "YOU"],
  ] as const)("labels %j with %j as %s", (line, labels, want) => {
    expect(hudLineLabel(line, labels)).toBe(want);
  });
});

describe("the hud session", () => {
  const setup = () => {
    const host = createMockShellHost();
    host.handle("set_content_protection", () => null);
    host.handle("plugin:window|hide", () => null);
    const heard: [string, string, unknown][] = [];
    for (const label of ["main", "pill"]) {
      for (const event of ["hud:speaker-rename", "hud:visibility-changed"]) void host.window(label).listen(event, (p) => heard.push([label, event, p]));
    }
    const store = createAppStore((cb) => cb());
    const report = vi.fn();
    const track = vi.fn();
    const orgChanged = vi.fn();
    const hud = createShell(host.window("hud"));
    const session = createHudSession({ shell: hud, store, report, track, onOrgProjectChanged: orgChanged });
    const main = createShell(host.window("main"));
    return { host, heard, store, report, track, orgChanged, session, main, stop: session.start() };
  };
  const settle = () => new Promise((r) => setTimeout(r, 0));

  it("asks once for exclusion from screen capture, and a refusal is only reported", async () => {
    const s = setup();
    s.host.handle("set_content_protection", () => {
      throw "not supported";
    });
    s.session.start();
    await settle();
    expect(s.host.calls.filter((c) => c.cmd === "set_content_protection")).toHaveLength(2);
    expect(s.report).toHaveBeenCalledWith("not supported", "[screen-protection] unavailable");
  });

  it("switches to the transcript when a recording starts and empties it and the Ask thread when the recording ends", async () => {
    const s = setup();
    expect(s.session.getSnapshot().tab).toBe("coach");
    await s.main.emitTo("hud", "hud:instant-meeting-recording", { recording: true, meetingId: null });
    expect(s.session.getSnapshot().tab).toBe("transcript");
    expect(s.track).toHaveBeenCalledWith("View changed", { screen: "hud", view: "transcript", path: "hud#transcript" });
    // The user moves to the coach; the service naming the meeting does not take them back.
    s.session.setTab("coach");
    await s.main.emitTo("hud", "hud:instant-meeting-recording", { recording: true, meetingId: "m-1" });
    expect(s.session.getSnapshot().tab).toBe("coach");
    await s.main.emitTo("hud", "hud:transcript-sync", { transcript: [{ id: 1 }], labels: { "loop:0": "Dana" } });
    expect(s.store.getSnapshot()).toMatchObject({ instantMeetingRecording: true, instantMeetingId: "m-1", instantMeetingTranscript: [{ id: 1 }] });
    // A question asked during the meeting, its answer still streaming.
    s.store.update("chat", { chatThread: [{ role: "rep", text: "What did we agree?", timestamp: 1 }], chatStreaming: true, chatStreamBuffer: "We" });

    await s.main.emitTo("hud", "hud:instant-meeting-recording", { recording: false });
    expect(s.store.getSnapshot()).toMatchObject({
      instantMeetingRecording: false,
      instantMeetingId: null,
      instantMeetingTranscript: [],
      instantMeetingSpeakerLabels: {},
      chatThread: [],
      chatStreaming: false,
      chatStreamBuffer: "",
    });
  });

  it("sends a trimmed rename to the main window and keeps it over a stale sync", async () => {
    const s = setup();
    s.session.rename("loop:1", "   ");
    s.session.rename("loop:1", "  Dana ");
    await settle();
    expect(s.heard).toEqual([["main", "hud:speaker-rename", { speakerId: "loop:1", name: "Dana" }]]);
    await s.main.emitTo("hud", "hud:transcript-sync", { transcript: [], labels: { "loop:0": "Lee" } });
    expect(s.store.getSnapshot().instantMeetingSpeakerLabels).toEqual({ "loop:0": "Lee", "loop:1": "Dana" });
  });

  it("closes into the pill, and marks the user's profile stale when the workspace changes", async () => {
    const s = setup();
    await s.session.close();
    expect(s.host.calls.at(-1)).toMatchObject({ label: "hud", cmd: "plugin:window|hide", args: { label: "hud" } });
    expect(s.heard).toEqual([["pill", "hud:visibility-changed", { visible: false }]]);
    await s.main.emitTo("hud", "hud:org-project-changed", { orgName: "acme", projectName: "main" });
    expect(s.orgChanged).toHaveBeenCalledTimes(1);
  });
});

describe("hovering the hud", () => {
  it.each([
    [{ x: 100, y: 50 }, true, "at the top-left corner"],
    [{ x: 520, y: 300 }, true, "exactly on the right edge"],
    [{ x: 300, y: 590 }, true, "exactly on the bottom edge"],
    [{ x: 521, y: 300 }, false, "one pixel right of it"],
    [{ x: 99, y: 300 }, false, "one pixel left of it"],
    [{ x: 300, y: 591 }, false, "one pixel below it"],
  ])("a cursor at %j is over the window: %s (%s)", (cursor, want) => {
    expect(isInside(cursor, { x: 100, y: 50 }, { width: 420, height: 540 })).toBe(want);
  });

  describe("polling", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it("reads the cursor at once and then on every tick, and reports a failed read without stopping", async () => {
      let cursor = { x: 0, y: 0 };
      let fail = false;
      const win = {
        cursorPosition: async () => {
          if (fail) throw new Error("no pointer");
          return cursor;
        },
        outerPosition: async () => ({ x: 10, y: 10 }),
        outerSize: async () => ({ width: 100, height: 100 }),
      } as unknown as Parameters<typeof watchHover>[0];
      const seen: boolean[] = [];
      const errors: unknown[] = [];
      const stop = watchHover(win, (h) => seen.push(h), (e) => errors.push(e));
      await vi.advanceTimersByTimeAsync(0);
      expect(seen).toEqual([false]);
      cursor = { x: 110, y: 110 };
      await vi.advanceTimersByTimeAsync(HOVER_POLL_MS);
      fail = true;
      await vi.advanceTimersByTimeAsync(HOVER_POLL_MS);
      fail = false;
      await vi.advanceTimersByTimeAsync(HOVER_POLL_MS);
      expect(seen).toEqual([false, true, true]);
      expect(errors).toHaveLength(1);
      stop();
      await vi.advanceTimersByTimeAsync(HOVER_POLL_MS * 3);
      expect(seen).toHaveLength(3);
    });
  });
});
