import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell } from "../../shell";
import { createAppStore, type FrameStore } from "../../stores/appStore";
import { startHudController, TRANSCRIPT_SYNC_INTERVAL_MS } from "./hudController";

// Main, hud, pill and notification on one mock bus; each overlay records what reached it.
function windows() {
  const host = createMockShellHost();
  for (const op of ["show", "hide"]) host.handle(`plugin:window|${op}`, () => null);
  const heard: Record<string, [string, unknown][]> = { hud: [], pill: [], notification: [] };
  const events = ["hud:visibility-changed", "hud:instant-meeting-recording", "hud:transcript-sync", "pill:recording-state"];
  for (const label of Object.keys(heard)) {
    const raw = host.window(label);
    for (const event of events) void raw.listen(event, (p) => heard[label]!.push([event, p]));
  }
  const main = createShell(host.window("main"));
  const windowCalls = () => host.calls.filter((c) => c.cmd.startsWith("plugin:window|")).map((c) => `${c.cmd.split("|")[1]} ${c.args.label}`);
  return { host, main, heard, windowCalls };
}

const line = (id: number, text = `line ${id}`) => ({ id, isConfirmed: true, source: "speaker" as const, speaker: "loop:0", text, confidence: 1, start_ms: id * 1000 });
const flush = () => vi.advanceTimersByTimeAsync(0);

describe("the hud controller in the main window", () => {
  let store: FrameStore;
  let w: ReturnType<typeof windows>;
  let stop: () => void;
  const debug = vi.fn();
  const toastError = vi.fn();

  beforeEach(() => {
    vi.useFakeTimers();
    store = createAppStore((cb) => cb());
    w = windows();
    stop = startHudController({ shell: w.main, store, debug, toastError, now: () => Date.now() });
  });
  afterEach(() => {
    stop();
    vi.useRealTimers();
  });

  it("shows the hud when a recording starts and hides it when it ends, telling the pill and the notification window", async () => {
    await flush();
    w.heard.pill.length = 0;
    w.heard.hud.length = 0;
    w.heard.notification.length = 0;
    w.host.calls.length = 0;

    store.setState({ instantMeetingRecording: true });
    await flush();
    expect(w.windowCalls()).toEqual(["show hud"]);
    expect(w.heard.pill).toEqual([["hud:visibility-changed", { visible: true }]]);
    expect(w.heard.notification).toEqual([["hud:instant-meeting-recording", { recording: true, meetingId: null }]]);

    store.setState({ instantMeetingId: "m-7" });
    store.setState({ instantMeetingElapsed: 3 });
    await flush();
    expect(w.heard.notification.at(-1)).toEqual(["hud:instant-meeting-recording", { recording: true, meetingId: "m-7" }]);
    expect(w.heard.notification).toHaveLength(2);
    expect(w.heard.pill).toHaveLength(1);

    store.setState({ instantMeetingRecording: false, instantMeetingId: null });
    await flush();
    expect(w.windowCalls()).toEqual(["show hud", "hide hud"]);
    expect(w.heard.pill.at(-1)).toEqual(["hud:visibility-changed", { visible: false }]);
    expect(w.heard.hud.filter(([e]) => e === "hud:instant-meeting-recording").at(-1)).toEqual([
      "hud:instant-meeting-recording",
      { recording: false, meetingId: null },
    ]);
  });

  it("tells the pill the hud is up before the recording panel's own word reaches it, so the pill never flashes", async () => {
    await flush();
    w.heard.pill.length = 0;
    // What the recording panel does on start: the store first, then the pill.
    store.setState({ instantMeetingRecording: true });
    void w.main.emitTo("pill", "pill:recording-state", { recording: true, startedAt: 1 });
    await flush();
    expect(w.heard.pill.map(([e]) => e)).toEqual(["hud:visibility-changed", "pill:recording-state"]);
  });

  it("still tells the pill when showing the hud fails", async () => {
    w.host.handle("plugin:window|show", () => {
      throw "window not found";
    });
    store.setState({ instantMeetingRecording: true });
    await flush();
    expect(w.heard.pill.at(-1)).toEqual(["hud:visibility-changed", { visible: true }]);
  });

  it("syncs the transcript at once when recording starts, then at most once per interval with the latest lines", async () => {
    const syncs = () => w.heard.hud.filter(([e]) => e === "hud:transcript-sync").map(([, p]) => p as { transcript: { id: number }[]; labels: object });
    store.setState({ instantMeetingRecording: true, instantMeetingSpeakerLabels: { "loop:0": "Dana" } });
    await flush();
    expect(syncs()).toEqual([{ transcript: [], labels: { "loop:0": "Dana" } }]);

    // A busy meeting: a new line every 20 ms for six seconds.
    const lines: ReturnType<typeof line>[] = [];
    for (let i = 1; i <= 300; i++) {
      lines.push(line(i));
      store.setInstantMeetingTranscript([...lines]);
      await vi.advanceTimersByTimeAsync(20);
    }
    await vi.advanceTimersByTimeAsync(TRANSCRIPT_SYNC_INTERVAL_MS);
    const sent = syncs();
    expect(sent.length).toBeGreaterThan(5);
    expect(sent.length).toBeLessThanOrEqual(Math.ceil(6000 / TRANSCRIPT_SYNC_INTERVAL_MS) + 2);
    expect(sent.at(-1)!.transcript).toHaveLength(300);

    // A label change alone is synced as well, and a quiet spell lets the next change through at once.
    store.setState({ instantMeetingSpeakerLabels: { "loop:0": "Dana", "loop:1": "Lee" } });
    await flush();
    expect(syncs().at(-1)!.labels).toEqual({ "loop:0": "Dana", "loop:1": "Lee" });
  });

  it("sends no transcript once the recording ended, not even one that was waiting", async () => {
    store.setState({ instantMeetingRecording: true });
    await flush();
    store.setInstantMeetingTranscript([line(1)]);
    store.setInstantMeetingTranscript([line(1), line(2)]);
    store.setState({ instantMeetingRecording: false });
    await vi.advanceTimersByTimeAsync(TRANSCRIPT_SYNC_INTERVAL_MS * 3);
    const syncs = w.heard.hud.filter(([e]) => e === "hud:transcript-sync");
    expect(syncs.every(([, p]) => (p as { transcript: unknown[] }).transcript.length < 2)).toBe(true);
  });

  it("writes the hud's diagnostics to the debug log and shows its chat errors", async () => {
    await flush();
    const hud = createShell(w.host.window("hud"));
    await hud.emitTo("main", "hud:coaching-diagnostic", { label: "socket open", data: { attempt: 2 }, direction: "→" });
    await hud.emitTo("main", "hud:chat-diagnostic", { label: "answer", data: null });
    await hud.emitTo("main", "hud:chat-error", { message: "The assistant is unavailable." });
    expect(debug.mock.calls).toEqual([
      ["[coaching] → socket open", { attempt: 2 }],
      ["[chat] ← answer", null],
    ]);
    expect(toastError).toHaveBeenCalledWith("The assistant is unavailable.");
  });
});
