import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell, type Monitor, type Store, type WindowOps } from "../../shell";
import { createPreferencesStore } from "../../stores/preferencesStore";
import { setMember } from "../../test/fakeStoreFile";
import { applyRecordingState, createPillModel, elapsedText, INITIAL_PILL, pillShown } from "./pillModel";
import { DEFAULT_PILL_POSITION, keepOnMonitors, MOVE_SETTLE_MS, restorePillPosition, saveOnMoves, savePillPosition } from "./position";
import { createAppStore } from "../../stores/appStore";
import { createRecordingController } from "../../features/recording/controller";
import { startHudController } from "../../features/overlays/hudController";

describe("the pill's state", () => {
  it.each([
    ["recording, hud hidden", { recording: true, hudVisible: false }, true],
    ["recording, hud shown", { recording: true, hudVisible: true }, false],
    ["not recording, hud hidden", { recording: false, hudVisible: false }, false],
    ["not recording, hud shown", { recording: false, hudVisible: true }, false],
  ])("is shown only while recording with the hud hidden: %s", (_n, s, want) => {
    expect(pillShown({ ...INITIAL_PILL, ...s })).toBe(want);
  });

  it.each([
    [{ recording: true, startedAt: 1000 }, 61_000, "01:00"],
    [{ recording: true, startedAt: 0 }, 3_725_000, "1:02:05"],
    [{ recording: true, startedAt: null, paused: true, elapsedSeconds: 83 }, 999_999, "01:23"],
    [{ recording: true, startedAt: null, paused: true }, 5000, "00:00"],
    [{ recording: false, startedAt: null }, 5000, "00:00"],
  ])("after %j the clock reads at %i ms: %s", (payload, now, want) => {
    expect(elapsedText(applyRecordingState(INITIAL_PILL, payload), now)).toBe(want);
  });
});

// The pill page on a mock bus, with the main window and the hud beside it.
function pillPage() {
  const host = createMockShellHost();
  for (const op of ["show", "hide", "set_focus"]) host.handle(`plugin:window|${op}`, () => null);
  const now = () => Date.now();
  const report = vi.fn();
  const model = createPillModel({ shell: createShell(host.window("pill")), now, report });
  const main = createShell(host.window("main"));
  const stop = model.start();
  const windowCalls = () => host.calls.filter((c) => c.cmd.startsWith("plugin:window|")).map((c) => `${c.cmd.split("|")[1]} ${c.args.label}`);
  return { host, model, main, stop, report, windowCalls, text: () => model.getSnapshot().text };
}

describe("the pill page", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1_700_000_000_000);
  });
  afterEach(() => vi.useRealTimers());

  it("runs its clock from the start time, freezes it on pause and resumes from now minus the elapsed time", async () => {
    const p = pillPage();
    await p.main.emitTo("pill", "pill:recording-state", { recording: true, startedAt: Date.now() });
    expect(p.text()).toBe("00:00");
    await vi.advanceTimersByTimeAsync(65_000);
    expect(p.text()).toBe("01:05");

    await p.main.emitTo("pill", "pill:recording-state", { recording: true, startedAt: null, paused: true, elapsedSeconds: 65 });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(p.text()).toBe("01:05");

    await p.main.emitTo("pill", "pill:recording-state", { recording: true, startedAt: Date.now() - 65_000, paused: false, elapsedSeconds: 65 });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(p.text()).toBe("01:15");

    await p.main.emitTo("pill", "pill:recording-state", { recording: false, startedAt: null });
    expect(vi.getTimerCount()).toBe(0);
    p.stop();
  });

  it("shows itself when the hud is closed during a recording and hides when the recording ends", async () => {
    const p = pillPage();
    await p.main.emitTo("pill", "hud:visibility-changed", { visible: true });
    await p.main.emitTo("pill", "pill:recording-state", { recording: true, startedAt: Date.now() });
    await vi.advanceTimersByTimeAsync(0);
    expect(p.windowCalls()).toEqual([]);
    await p.main.emitTo("pill", "hud:visibility-changed", { visible: false });
    await vi.advanceTimersByTimeAsync(0);
    expect(p.windowCalls()).toEqual(["show pill"]);
    await p.main.emitTo("pill", "pill:recording-state", { recording: false, startedAt: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(p.windowCalls()).toEqual(["show pill", "hide pill"]);
    p.stop();
  });

  it("brings the hud back on a double-click: pill hidden first, then the hud shown and focused", async () => {
    const p = pillPage();
    await p.main.emitTo("pill", "pill:recording-state", { recording: true, startedAt: Date.now() });
    await vi.advanceTimersByTimeAsync(0);
    await p.model.openHud();
    expect(p.windowCalls()).toEqual(["show pill", "hide pill", "show hud", "set_focus hud"]);
    expect(p.model.getSnapshot().state.hudVisible).toBe(true);

    // A failure is reported and the flag stays as set.
    p.host.handle("plugin:window|show", () => {
      throw "window not found";
    });
    await p.model.openHud();
    expect(p.report).toHaveBeenCalledWith("window not found", "[pill] showing the hud failed");
    expect(p.model.getSnapshot().state.hudVisible).toBe(true);
    p.stop();
  });
});

const monitor = (x: number, y: number, width: number, height: number, scaleFactor = 1): Monitor => ({
  name: null,
  position: { x, y },
  size: { width, height },
  workArea: { position: { x, y: y + 30 * scaleFactor }, size: { width, height: height - 30 * scaleFactor } },
  scaleFactor,
});

describe("the pill beside a real recording and the hud controller", () => {
  it("never shows itself at the start or the end of a recording while the hud is up", async () => {
    const { host, main, stop, windowCalls } = pillPage();
    host.handle("audio_get_recording_path", () => "/logs/rec.wav");
    host.handle("audio_start", () => null);
    host.handle("audio_stop", () => null);
    const store = createAppStore((cb) => cb());
    store.setState({ authToken: "tok" });
    const hud = startHudController({ shell: main, store });
    const recording = createRecordingController({
      shell: main,
      store,
      toast: { success: () => undefined, error: () => undefined, warning: () => undefined },
      t: (key) => key,
      scope: () => ({ orgName: "acme", projectName: "main" }),
      wsOrigin: "ws://127.0.0.1:8791",
    });
    await recording.start();
    await vi.waitFor(() => expect(windowCalls()).toContain("show hud"));
    const stopped = recording.stop();
    host.emitNative("audio_event", { kind: "stopped" });
    await stopped;
    await vi.waitFor(() => expect(windowCalls()).toContain("hide hud"));
    await new Promise((r) => setTimeout(r, 0));
    expect(windowCalls().filter((c) => c.endsWith(" pill"))).toEqual([]);
    hud();
    stop();
  });
});

describe("the pill's place", () => {
  const pill = { width: 52, height: 92 };
  const twoMonitors = [monitor(0, 0, 1920, 1080), monitor(1920, 0, 2560, 1440)];

  it.each([
    ["a place on a monitor is kept", { x: 20, y: 200 }, twoMonitors, { x: 20, y: 200 }],
    ["a place on the second monitor is kept", { x: 3000, y: 900 }, twoMonitors, { x: 3000, y: 900 }],
    ["a place right of every monitor moves onto the nearest one", { x: 6000, y: 500 }, twoMonitors, { x: 4428, y: 500 }],
    ["a place above the screen moves into the work area", { x: 100, y: -400 }, twoMonitors, { x: 100, y: 30 }],
    ["a place on an unplugged left monitor moves onto the one left", { x: -1500, y: 300 }, twoMonitors, { x: 0, y: 300 }],
    ["a monitor at scale 1.5 is measured in logical pixels", { x: 1200, y: 600 }, [monitor(0, 0, 2880, 1620, 1.5)], { x: 1200, y: 600 }],
    ["with no monitor known the place is used as it is", { x: -50, y: -50 }, [], { x: -50, y: -50 }],
  ])("%s", (_n, pos, monitors, want) => {
    expect(keepOnMonitors(pos, pill, monitors)).toEqual(want);
  });

  // A window on a monitor at scale 1.5: the shell answers positions in physical pixels and
  // takes them in logical ones.
  function scaledWindow(physical: { x: number; y: number }) {
    const placed: { x: number; y: number }[] = [];
    const win = {
      outerPosition: async () => physical,
      outerSize: async () => ({ width: 78, height: 138 }),
      scaleFactor: async () => 1.5,
      availableMonitors: async () => [monitor(0, 0, 2880, 1620, 1.5)],
      setPosition: async (p: { x: number; y: number }) => void placed.push(p),
    } as unknown as WindowOps;
    return { win, placed };
  }
  function memoryStore(initial: Record<string, unknown> = {}): Store {
    const data = new Map(Object.entries(initial));
    return {
      get: async (k: string) => data.get(k),
      set: async (k: string, v: unknown) => void data.set(k, JSON.parse(JSON.stringify(v))),
      setAt: async (k: string, at: string[], v: unknown) => void data.set(k, setMember(data.get(k), at, JSON.parse(JSON.stringify(v)))),
      reload: async () => undefined,
    } as unknown as Store;
  }

  it("stores the place in logical pixels and restores it there on a monitor at scale 1.5", async () => {
    const store = memoryStore();
    const { win } = scaledWindow({ x: 1500, y: 450 });
    expect(await savePillPosition(win, createPreferencesStore(async () => store))).toEqual({ x: 1000, y: 300 });
    expect(await store.get("preferences")).toMatchObject({ windowGeometry: { "pill-position": { x: 1000, y: 300 } } });

    const next = scaledWindow({ x: 0, y: 0 });
    await restorePillPosition(next.win, createPreferencesStore(async () => store));
    expect(next.placed).toEqual([{ x: 1000, y: 300 }]);
  });

  it("stores where a drag the window manager ran ended, once the window's moves have settled", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const host = createMockShellHost();
    let at = { x: 30, y: 60 };
    host.handle("plugin:window|outer_position", () => at);
    host.handle("plugin:window|scale_factor", () => 2);
    const store = memoryStore();
    const writes: unknown[] = [];
    const set = store.setAt.bind(store);
    store.setAt = async (k, path, v) => void (writes.push(v), await set(k, path, v));
    const failed = vi.fn();
    const off = await saveOnMoves(createShell(host.window("pill")).window, createPreferencesStore(async () => store), failed);
    // The moves of one drag, with no button release anywhere in the page.
    for (const x of [100, 300, 500]) {
      at = { x, y: 400 };
      host.emitNative("window:moved", at, "pill");
      await vi.advanceTimersByTimeAsync(MOVE_SETTLE_MS - 1);
    }
    expect(writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(writes).toHaveLength(1));
    expect(await store.get("preferences")).toMatchObject({ windowGeometry: { "pill-position": { x: 250, y: 200 } } });
    // Once the page stops following, moves store nothing.
    off();
    host.emitNative("window:moved", { x: 0, y: 0 }, "pill");
    await vi.advanceTimersByTimeAsync(MOVE_SETTLE_MS * 2);
    expect(writes).toHaveLength(1);
    expect(failed).not.toHaveBeenCalled();
    vi.useRealTimers();
  });

  it("starts at the default place without a stored one, and moves a stored place from a lost monitor back", async () => {
    const fresh = scaledWindow({ x: 0, y: 0 });
    await restorePillPosition(fresh.win, createPreferencesStore(async () => memoryStore()));
    expect(fresh.placed).toEqual([DEFAULT_PILL_POSITION]);

    const lost = scaledWindow({ x: 0, y: 0 });
    const store = memoryStore({ preferences: { windowGeometry: { "pill-position": { x: 2500, y: 300 } } } });
    await restorePillPosition(lost.win, createPreferencesStore(async () => store));
    expect(lost.placed).toEqual([{ x: 1920 - 52, y: 300 }]);
  });
});
