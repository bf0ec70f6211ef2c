import { beforeEach, describe, expect, it } from "vitest";
import { createMockShellHost, createShell, type MockShellHost, type Monitor } from "../../shell";
import { createPreferencesStore } from "../../stores/preferencesStore";
import { createPlacer } from "./placement";
import { fakeStoreFile, type FakeStoreFile } from "../../test/fakeStoreFile";

const monitor = (x: number, width: number, scaleFactor = 1): Monitor => ({
  name: "screen",
  position: { x, y: 0 },
  size: { width, height: 1080 },
  workArea: { position: { x, y: 0 }, size: { width, height: 1040 } },
  scaleFactor,
});

// A window the shell moves where it is told, on a display whose monitors the test chooses.
let host: MockShellHost;
let screens: { current: Monitor | null; primary: Monitor | null; all: Monitor[] };
let frame: { x: number; y: number; width: number; height: number };
let stored: FakeStoreFile;

beforeEach(() => {
  host = createMockShellHost();
  screens = { current: monitor(0, 1920), primary: monitor(0, 1920), all: [monitor(0, 1920)] };
  frame = { x: 5000, y: 5000, width: 420, height: 320 };
  const answer = (op: string, f: (a: Record<string, unknown>) => unknown) => host.handle(`plugin:window|${op}`, f);
  answer("current_monitor", () => screens.current);
  answer("primary_monitor", () => screens.primary);
  answer("available_monitors", () => screens.all);
  answer("set_size", (a) => void Object.assign(frame, { width: a.width, height: a.height }));
  answer("set_position", (a) => void Object.assign(frame, { x: a.x, y: a.y }));
  answer("outer_position", () => ({ x: frame.x, y: frame.y }));
  answer("outer_size", () => ({ width: frame.width, height: frame.height }));
  stored = fakeStoreFile(host);
});

const placer = () => {
  const shell = createShell(host.window("notification"));
  return createPlacer(shell.window, createPreferencesStore(() => shell.store("app-preferences.json")));
};

describe("placing the card window", () => {
  it.each([
    ["a laid-out card on a 1920-wide monitor", 180.2, monitor(0, 1920), { x: 1488, y: 12, width: 420, height: 181 }],
    ["a card with no height yet", 0, monitor(0, 1920), { x: 1488, y: 12, width: 420, height: 320 }],
    ["a card taller than the window may be", 512, monitor(0, 1366), { x: 934, y: 12, width: 420, height: 320 }],
    ["a card on a second monitor right of the first", 200, monitor(1920, 2560), { x: 4048, y: 12, width: 420, height: 200 }],
    // The shell reports monitors in physical pixels and takes moves in logical ones.
    ["a card on a 3840-pixel monitor at scale 2", 200, monitor(0, 3840, 2), { x: 1488, y: 12, width: 420, height: 200 }],
  ])("puts %s in the top-right corner", async (_name, height, current, expected) => {
    screens.current = current;
    await placer().place(height);
    expect(frame).toEqual(expected);
  });

  it("moves a card the window left where no monitor is onto the primary one, else the first the display has", async () => {
    screens = { current: null, primary: monitor(0, 1600), all: [monitor(0, 1600)] };
    await placer().place(100);
    expect(frame).toMatchObject({ x: 1168, y: 12 });
    screens = { current: null, primary: null, all: [monitor(0, 1280)] };
    await placer().place(100);
    expect(frame).toMatchObject({ x: 848, y: 12 });
  });

  it("remembers what the shell reports once per change, not on every layout", async () => {
    const p = placer();
    await p.place(150);
    await p.place(150.4);
    await p.place(240);
    expect(stored.writes.map((w) => [w.at, w.value])).toEqual([
      [["windowGeometry", "notification-position"], { x: 1488, y: 12 }],
      [["windowGeometry", "notification-size"], { width: 420, height: 150 }],
      [["windowGeometry", "notification-size"], { width: 420, height: 151 }],
      [["windowGeometry", "notification-size"], { width: 420, height: 240 }],
    ]);
    expect(stored.data.get("preferences")).toEqual({
      windowGeometry: { "notification-position": { x: 1488, y: 12 }, "notification-size": { width: 420, height: 240 } },
    });
  });
});
