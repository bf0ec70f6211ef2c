// @vitest-environment jsdom
import { act, fireEvent, screen } from "@testing-library/react";
import { useLocation } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell } from "../../shell";
import { createAppStore, useAppStore } from "../../stores/appStore";
import { frameStore } from "../../stores/frameStore";
import { renderScreen } from "../../test/renderScreen";
import { createRecordingController, type RecordingController } from "./controller";
import { PROCESSING_MS, RecordingPanel } from "./RecordingPanel";

// How often the live view's transcript is drawn.
const transcriptRenders = vi.hoisted(() => ({ count: 0 }));
vi.mock("./TranscriptView", async (actual) => {
  const real = await actual<typeof import("./TranscriptView")>();
  const { createElement } = await import("react");
  return {
    ...real,
    TranscriptView: (props: Parameters<typeof real.TranscriptView>[0]) => {
      transcriptRenders.count++;
      return createElement(real.TranscriptView, props);
    },
  };
});

// A running recording whose stop ends the session, as the capture's "stopped" does.
function runningRecording(): RecordingController {
  const real = createRecordingController({
    shell: createShell(createMockShellHost().window("main")),
    store: createAppStore((cb) => cb()),
    toast: { success: () => undefined, error: () => undefined, warning: () => undefined },
    t: (key) => key,
    scope: () => ({ orgName: "acme", projectName: "main" }),
    wsOrigin: "ws://127.0.0.1:1",
    report: () => undefined,
    upload: async () => undefined,
  });
  let snapshot = { ...real.getSnapshot(), hasSession: true, isRecording: true, title: "Standup" };
  const listeners = new Set<() => void>();
  return {
    ...real,
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async stop() {
      snapshot = { ...snapshot, hasSession: false, isRecording: false };
      frameStore.update("recording", { instantMeetingRecording: false });
      for (const l of [...listeners]) l();
    },
  };
}

// The shell's slot: the panel is there while it is open or a recording runs.
function Slot({ controller }: { controller: RecordingController }) {
  const open = useAppStore((s) => s.instantMeetingOpen);
  const recording = useAppStore((s) => s.instantMeetingRecording);
  const { pathname } = useLocation();
  return (
    <>
      <output data-testid="path">{pathname}</output>
      {(open || recording) && <RecordingPanel controller={controller} />}
    </>
  );
}

describe("the recording panel", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("does not navigate once it is gone: a stop from the slim bar removes it before the move to the meetings", async () => {
    const controller = runningRecording();
    renderScreen(<Slot controller={controller} />, { path: "/deals", app: { instantMeetingRecording: true, instantMeetingOpen: false }, daemon: false });
    expect(document.querySelector('[data-recording-view="slim"]')).toBeTruthy();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Stop" }));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(document.querySelector("[data-instant-meeting], [data-recording-view]")).toBeNull();
    await act(async () => void (await vi.advanceTimersByTimeAsync(PROCESSING_MS * 2)));
    expect(screen.getByTestId("path").textContent).toBe("/deals");
  });
});

describe("the live view's stop", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("takes its tooltip with it: the page's own, never a native hover title that outlives the button", async () => {
    const controller = runningRecording();
    renderScreen(<Slot controller={controller} />, { path: "/meetings", app: { instantMeetingRecording: true, instantMeetingOpen: true }, daemon: false });
    const stop = screen.getByRole("button", { name: "Stop" });
    expect([stop, screen.getByRole("button", { name: "Pause" })].map((b) => b.getAttribute("title") || null)).toEqual([null, null]);
    await act(async () => {
      fireEvent.focus(stop);
      await vi.advanceTimersByTimeAsync(500);
    });
    expect(screen.getAllByRole("tooltip").map((t) => t.textContent)).toEqual(["Stop"]);
    await act(async () => {
      fireEvent.click(stop);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(document.querySelector('[data-recording-view="live"]')).toBeNull();
    expect(screen.queryAllByRole("tooltip")).toEqual([]);
  });
});

describe("the live view's levels", () => {
  it("follows the capture's levels in two meters, without drawing the transcript again for them", async () => {
    vi.useRealTimers();
    const host = createMockShellHost();
    host.handle("audio_get_recording_path", () => "/logs/rec.wav");
    host.handle("audio_start", () => null);
    const store = createAppStore((cb) => cb());
    store.setState({ authToken: "tok" });
    const controller = createRecordingController({
      shell: createShell(host.window("main")),
      store,
      toast: { success: () => undefined, error: () => undefined, warning: () => undefined },
      t: (key) => key,
      scope: () => ({ orgName: "acme", projectName: "main" }),
      wsOrigin: "ws://127.0.0.1:1",
    });
    await controller.start();
    renderScreen(<RecordingPanel controller={controller} />, { path: "/meetings", app: { instantMeetingOpen: true, instantMeetingRecording: true }, daemon: false });
    const mic = screen.getByRole("meter", { name: "Microphone level" });
    const system = screen.getByRole("meter", { name: "System audio level" });
    expect([mic.getAttribute("aria-valuenow"), system.getAttribute("aria-valuenow")]).toEqual(["-60", "-60"]);
    const before = transcriptRenders.count;
    for (const [m, l] of [[-30, -12], [-24.4, -80], [3, -45.6]]) {
      await act(async () => {
        host.emitNative("audio_event", { kind: "levels", mic_db: m, loopback_db: l });
        await new Promise((r) => setTimeout(r, 0));
      });
    }
    expect([mic.getAttribute("aria-valuenow"), system.getAttribute("aria-valuenow")]).toEqual(["0", "-46"]);
    expect(system.getAttribute("aria-valuetext")).toBe("-46 dB");
    expect(transcriptRenders.count).toBe(before);
    // A line does draw it again.
    await act(async () => {
      host.emitNative("audio_event", { kind: "confirmed", text: "Hello.", source: "speaker", speaker: "loop:0", start_ms: 0 });
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(transcriptRenders.count).toBeGreaterThan(before);
  });
});
