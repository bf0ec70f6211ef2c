import { describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell, type Store } from "../shell";
import { createAppStore } from "./appStore";
import { createPreferencesStore, PREFERENCES_FILE } from "./preferencesStore";
import * as reporting from "../lib/reporting";
import { fakeStoreFile } from "../test/fakeStoreFile";

describe("AppStore", () => {
  it("replaces the record on every change and notifies at once", () => {
    const store = createAppStore(() => {});
    const before = store.getSnapshot();
    const heard = vi.fn();
    const remove = store.subscribe(heard);
    store.setState({ connected: true });
    expect(heard).toHaveBeenCalledTimes(1);
    expect(store.getSnapshot()).not.toBe(before);
    expect(before.connected).toBe(false);
    remove();
    store.setState({ connected: false });
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("coalesces the high-rate writes into one notification per frame while the state is current at once", () => {
    const frames: (() => void)[] = [];
    const store = createAppStore((cb) => void frames.push(cb));
    const heard = vi.fn();
    store.subscribe(heard);
    for (const t of ["Hel", "lo", "!"]) store.appendChatToken(t);
    store.setAudioLevel(0.4);
    store.setInstantMeetingTranscript([{ id: 1, isConfirmed: true, source: "speaker", speaker: null, text: "hi", confidence: 1, start_ms: 0 }]);
    expect(store.getSnapshot().chatStreamBuffer).toBe("Hello!");
    expect(store.getSnapshot().audioLevel).toBe(0.4);
    expect(heard).not.toHaveBeenCalled();
    expect(frames).toHaveLength(1);
    frames.shift()!();
    expect(heard).toHaveBeenCalledTimes(1);
    store.setAudioLevel(0.5);
    expect(frames).toHaveLength(1);
  });

  it("resets every field to a fresh default", () => {
    const store = createAppStore(() => {});
    store.setState((s) => ({ loggedIn: true, settings: { ...s.settings, auto_record: true } }));
    store.getSnapshot().brandKitCrawl.results.push({ url: "leak", status: "done" });
    store.reset();
    expect(store.getSnapshot().loggedIn).toBe(false);
    expect(store.getSnapshot().settings.auto_record).toBe(false);
    expect(store.getSnapshot().brandKitCrawl.results).toEqual([]);
  });
});

// Two windows over one stored file, as in the program: the native store is shared.
function twoWindows(initial?: unknown) {
  const host = createMockShellHost();
  const file = fakeStoreFile(host, initial === undefined ? {} : { preferences: initial }).data;
  const open = (label: string) => () => createShell(host.window(label)).store(PREFERENCES_FILE);
  return { host, file, main: createPreferencesStore(open("main")), hud: createPreferencesStore(open("hud")) };
}

describe("PreferencesStore", () => {
  it.each([
    ["not an object", "dark", { language: "en", windowGeometry: {} }],
    ["an array", [1, 2], { language: "en", windowGeometry: {} }],
    ["partial", { language: "de" }, { language: "de", windowGeometry: {}, shortcuts: {} }],
    ["with unknown fields", { futureField: { a: 1 }, language: "fr" }, { futureField: { a: 1 }, language: "fr", regional: null }],
  ])("a stored value that is %s is merged over the defaults", async (_what, stored, expected) => {
    const { main } = twoWindows(stored);
    await main.initialize();
    expect(main.snapshot()).toMatchObject(expected);
  });

  it("loads once however many callers wait", async () => {
    const { host, main } = twoWindows({ language: "es" });
    await Promise.all([main.initialize(), main.initialize(), main.initialize()]);
    expect(host.calls.filter((c) => c.cmd === "plugin:store|get")).toHaveLength(1);
  });

  it("writes only its field over what is stored now, keeping other windows' changes and unknown fields", async () => {
    const { main, hud, file } = twoWindows({ language: "de", futureField: 7 });
    await main.initialize();
    await hud.initialize();
    await hud.setWindowGeometry("pill-position", { x: 10, y: 20 });
    const heard = vi.fn();
    main.subscribe(heard);
    const write = main.set("language", "fr");
    expect(heard).toHaveBeenCalledTimes(1);
    expect(main.get("language")).toBe("fr");
    await write;
    await main.setWindowGeometry("notification-size", { width: 420, height: 320 });
    expect(file.get("preferences")).toEqual({
      language: "fr",
      futureField: 7,
      windowGeometry: { "pill-position": { x: 10, y: 20 }, "notification-size": { width: 420, height: 320 } },
    });
    expect(hud.getWindowGeometry("pill-position")).toEqual({ x: 10, y: 20 });
  });

  it("keeps both of two windows' changes written at the same moment", async () => {
    const { main, hud, file } = twoWindows({ language: "de" });
    await Promise.all([main.initialize(), hud.initialize()]);
    await Promise.all([
      hud.setWindowGeometry("pill-position", { x: 10, y: 20 }),
      main.setWindowGeometry("notification-size", { width: 420, height: 320 }),
      main.set("language", "fr"),
    ]);
    expect(file.get("preferences")).toEqual({
      language: "fr",
      windowGeometry: { "pill-position": { x: 10, y: 20 }, "notification-size": { width: 420, height: 320 } },
    });
  });

  it("reads a stored geometry of null, or an entry of null, as no position, and can still keep one", async () => {
    for (const stored of [{ windowGeometry: null }, { windowGeometry: { "pill-position": null } }, { windowGeometry: 5 }]) {
      const { main, file } = twoWindows(stored);
      await main.initialize();
      expect(main.getWindowGeometry("pill-position")).toBeUndefined();
      await main.setWindowGeometry("pill-position", { x: 1, y: 2 });
      expect(main.getWindowGeometry("pill-position")).toEqual({ x: 1, y: 2 });
      expect((file.get("preferences") as { windowGeometry: unknown }).windowGeometry).toEqual({ "pill-position": { x: 1, y: 2 } });
    }
  });

  it("keeps what is set while the file is still being read, in memory as in the file", async () => {
    const { host, main, file } = twoWindows({ language: "de", shortcuts: { record: "Ctrl+R" }, windowGeometry: { "pill-position": { x: 0, y: 0 } } });
    let answer!: () => void;
    const held = new Promise<void>((r) => (answer = r));
    host.handle("plugin:store|get", async (a) => {
      await held;
      return [file.get(a.key as string) ?? null, file.has(a.key as string)];
    });
    const loaded = main.initialize();
    const writes = [main.set("language", "fr"), main.setWindowGeometry("notification-size", { width: 420, height: 300 })];
    answer();
    await loaded;
    await Promise.all(writes);
    expect(main.get("language")).toBe("fr");
    expect(main.get("shortcuts")).toEqual({ record: "Ctrl+R" });
    expect(main.get("windowGeometry")).toEqual({ "pill-position": { x: 0, y: 0 }, "notification-size": { width: 420, height: 300 } });
    expect(file.get("preferences")).toEqual({ language: "fr", shortcuts: { record: "Ctrl+R" }, windowGeometry: main.get("windowGeometry") });
    // Once read, a later set is the only change.
    await main.set("language", "es");
    expect([main.get("language"), main.get("shortcuts")]).toEqual(["es", { record: "Ctrl+R" }]);
  });

  it("runs on defaults when the load fails and keeps the in-memory value when a save fails", async () => {
    const crumbs = vi.spyOn(reporting, "addBreadcrumb");
    const broken: Store = {
      path: PREFERENCES_FILE,
      get: () => Promise.reject(new Error("disk gone")),
      set: () => Promise.reject(new Error("disk gone")),
      setAt: () => Promise.reject(new Error("disk gone")),
      reload: () => Promise.reject(new Error("disk gone")),
    } as unknown as Store;
    const prefs = createPreferencesStore(async () => broken);
    await prefs.initialize();
    expect(prefs.get("language")).toBe("en");
    await prefs.set("language", "hi");
    expect(prefs.get("language")).toBe("hi");
    expect(crumbs.mock.calls.map((c) => c[1])).toEqual(["app preferences load failed", "app preferences save failed"]);
  });
});

describe("the store's group updates", () => {
  it("change their own group's fields and refuse another group's", () => {
    const store = createAppStore(() => {});
    store.update("chat", (s) => ({ chatThread: [...s.chatThread, { role: "rep", text: "hi", timestamp: 1 }], chatStreaming: true }));
    expect(store.getSnapshot().chatThread).toHaveLength(1);
    expect(store.getSnapshot().chatStreaming).toBe(true);
    // @ts-expect-error: authToken belongs to the sign-in group
    expect(() => store.update("chat", { authToken: "x" })).toThrow("authToken is not a field of the store's chat group");
    expect(() => store.update("recording", () => ({ chatThread: [] }) as never)).toThrow(/chatThread/);
    expect(store.getSnapshot().authToken).toBeNull();
    expect(store.getSnapshot().chatThread).toHaveLength(1);
  });
});
