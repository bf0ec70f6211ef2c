import { describe, expect, it } from "vitest";
import {
  acceleratorOf,
  conflictingActions,
  conflictsWith,
  defaultBindings,
  effectiveBindings,
  inAppActionFor,
  isReserved,
  platformOf,
  readOverride,
  type Binding,
  type KeyPress,
} from "./keyBindings";
import { createBindingsStore } from "./bindingsStore";
import { createPreferencesStore } from "../../stores/preferencesStore";
import { fakeStoreFile } from "../../test/fakeStoreFile";
import { createMockShellHost, createShell } from "../../shell";

const PROGRAM_UA = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";
const MAC_UA = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15";
const WINDOWS_UA = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

const press = (key: string, mods: string, repeat = false): KeyPress => ({
  key,
  ctrlKey: mods.includes("C"),
  shiftKey: mods.includes("S"),
  altKey: mods.includes("A"),
  metaKey: mods.includes("M"),
  repeat,
});

describe("platform", () => {
  it.each([
    [PROGRAM_UA, "other"],
    [MAC_UA, "mac"],
    [WINDOWS_UA, "windows"],
  ])("%s is %s", (ua, platform) => expect(platformOf(ua)).toBe(platform));

  it("takes the Windows defaults where the agent names neither, and Command on macOS", () => {
    expect(defaultBindings("other")).toEqual(defaultBindings("windows"));
    const mac = defaultBindings("mac");
    expect([mac.note, mac.newMeeting, mac.goTasks]).toEqual([
      { modifiers: ["meta", "shift"], key: "N" },
      { modifiers: ["meta"], key: "N" },
      { modifiers: ["meta", "ctrl"], key: "T" },
    ]);
  });
});

describe("accelerator text", () => {
  it.each<[Binding, string]>([
    [{ modifiers: ["ctrl", "shift"], key: "N" }, "Shift+Control+N"],
    [{ modifiers: ["alt", "ctrl"], key: "T" }, "Alt+Control+T"],
    [{ modifiers: ["ctrl", "alt", "shift", "meta"], key: "," }, "CommandOrControl+Shift+Alt+Control+,"],
    [{ modifiers: ["meta"], key: "Space" }, "CommandOrControl+Space"],
    [{ modifiers: [], key: "K" }, "K"],
  ])("%j is %s", (binding, text) => expect(acceleratorOf(binding)).toBe(text));

  it("gives the defaults of the two system-wide shortcuts", () => {
    const d = defaultBindings("other");
    expect([acceleratorOf(d.note), acceleratorOf(d.record)]).toEqual(["Shift+Control+N", "Shift+Control+R"]);
  });
});

describe("in-app matcher", () => {
  const bindings = defaultBindings("other");
  it.each([
    ["n", "C", false, "newMeeting"],
    ["N", "CS", false, null], // Shift must match: that press is the quick note's, system-wide
    ["n", "CM", false, "newMeeting"], // Meta with Ctrl still holds Ctrl
    ["n", "M", false, null],
    ["n", "C", true, null], // an auto-repeat runs nothing
    ["t", "CA", false, "goTasks"],
    ["T", "CAS", false, null],
    [",", "C", false, "openSettings"],
    ["/", "C", false, "search"],
    ["k", "C", false, "commandPalette"],
    ["k", "", false, null],
    ["s", "CA", false, "showShortcuts"],
  ])("%s with %s (repeat %s) runs %s", (key, mods, repeat, want) => {
    expect(inAppActionFor(press(key, mods, repeat), bindings)).toBe(want);
  });

  it("uses an override, takes the first match in table order, and never matches a system-wide action", () => {
    const overridden = effectiveBindings({ goDeals: { modifiers: ["ctrl"], key: "N" }, toggleChat: { modifiers: ["alt"], key: "Space" } }, "other");
    expect(inAppActionFor(press("n", "C"), overridden)).toBe("newMeeting");
    expect(inAppActionFor(press(" ", "A"), overridden)).toBe("toggleChat");
    expect(inAppActionFor(press("j", "C"), overridden)).toBe(null);
    const onlyDeals = effectiveBindings({ newMeeting: { modifiers: ["alt"], key: "X" }, goDeals: { modifiers: ["ctrl"], key: "N" } }, "other");
    expect(inAppActionFor(press("n", "C"), onlyDeals)).toBe("goDeals");
    expect(inAppActionFor(press("N", "CS"), onlyDeals)).toBe(null);
  });

  it("with meta in a binding takes either Meta or Ctrl", () => {
    const mac = defaultBindings("mac");
    expect(inAppActionFor(press("k", "M"), mac)).toBe("commandPalette");
    expect(inAppActionFor(press("k", "C"), mac)).toBe("commandPalette");
    expect(inAppActionFor(press("t", "M"), mac)).toBe(null);
    expect(inAppActionFor(press("t", "MC"), mac)).toBe("goTasks");
  });
});

describe("conflicts and reserved bindings", () => {
  it("marks both actions of a shared complete binding, and ignores incomplete ones", () => {
    const bindings = { ...defaultBindings("other"), goDeals: { modifiers: ["ctrl" as const], key: "K" }, goHome: { modifiers: [], key: "K" } };
    expect([...conflictingActions(bindings)].sort()).toEqual(["commandPalette", "goDeals"]);
    expect(conflictsWith("search", { modifiers: ["ctrl"], key: "N" }, bindings)).toEqual(["newMeeting"]);
    expect(conflictsWith("newMeeting", { modifiers: ["ctrl"], key: "N" }, bindings)).toEqual([]);
    expect(conflictingActions(defaultBindings("other")).size).toBe(0);
    expect(conflictingActions(defaultBindings("mac")).size).toBe(0);
  });

  it.each<[string, Binding, boolean]>([
    [WINDOWS_UA, { modifiers: ["meta"], key: "D" }, true],
    [WINDOWS_UA, { modifiers: ["alt"], key: "Tab" }, true],
    [WINDOWS_UA, { modifiers: ["meta"], key: "Tab" }, true],
    [WINDOWS_UA, { modifiers: ["ctrl"], key: "D" }, false],
    [WINDOWS_UA, { modifiers: ["meta", "shift"], key: "L" }, false],
    [PROGRAM_UA, { modifiers: ["meta"], key: "L" }, true],
    [PROGRAM_UA, { modifiers: ["meta"], key: "E" }, true],
    [PROGRAM_UA, { modifiers: ["meta"], key: "R" }, true],
    [MAC_UA, { modifiers: ["meta"], key: "L" }, false],
    [MAC_UA, { modifiers: ["alt"], key: "Tab" }, false],
    [MAC_UA, { modifiers: ["meta"], key: "Q" }, true],
    [MAC_UA, { modifiers: ["meta"], key: "Space" }, true],
    [MAC_UA, { modifiers: ["meta", "shift"], key: "4" }, true],
    [MAC_UA, { modifiers: ["meta", "shift"], key: "M" }, false],
    [WINDOWS_UA, { modifiers: ["meta"], key: "Q" }, false],
  ])("on %s %j reserved: %s", (ua, binding, reserved) => expect(isReserved(binding, platformOf(ua))).toBe(reserved));
});

describe("overrides", () => {
  it.each([
    [{ modifiers: ["shift", "ctrl"], key: "M" }, { modifiers: ["shift", "ctrl"], key: "M" }],
    [{ modifiers: ["ctrl", "ctrl"], key: "Enter" }, { modifiers: ["ctrl"], key: "Enter" }],
    [{ modifiers: [], key: "M" }, null],
    [{ modifiers: ["ctrl"], key: "" }, null],
    [{ modifiers: ["hyper"], key: "M" }, null],
    [{ modifiers: ["ctrl"], key: "m" }, null],
    [{ modifiers: ["ctrl"], key: "F5" }, null],
    [{ key: "M" }, null],
    ["Ctrl+M", null],
  ])("%j reads as %j", (stored, want) => expect(readOverride(stored)).toEqual(want));

  it("take effect once the preferences have loaded, for a reader that came first", async () => {
    const host = createMockShellHost();
    fakeStoreFile(host, { preferences: { shortcuts: { note: { modifiers: ["alt", "shift"], key: "Q" } } } });
    const shell = createShell(host.window("main"));
    const prefs = createPreferencesStore(() => shell.store("app-preferences.json"));
    const store = createBindingsStore(prefs, "other");
    expect(acceleratorOf(store.read().note)).toBe("Shift+Control+N");
    const heard = new Promise<void>((resolve) => store.subscribe(resolve));
    await heard;
    expect(acceleratorOf(store.read().note)).toBe("Shift+Alt+Q");
  });

  it("are read, updated, reset one at a time and all at once, through the preferences", async () => {
    const host = createMockShellHost();
    const file = fakeStoreFile(host, {
      preferences: { shortcuts: { record: { modifiers: ["alt"], key: "R" }, note: { modifiers: [], key: "Q" } } },
    });
    const shell = createShell(host.window("main"));
    const prefs = createPreferencesStore(() => shell.store("app-preferences.json"));
    const saved = () => file.data.get("preferences") as { shortcuts: Record<string, unknown> };
    await prefs.initialize();
    const store = createBindingsStore(prefs, "other");
    expect(acceleratorOf(store.read().record)).toBe("Alt+R");
    expect(acceleratorOf(store.read().note)).toBe("Shift+Control+N"); // the incomplete override is ignored
    const before = store.read();
    expect(store.read()).toBe(before);
    await store.update("goTasks", { modifiers: ["ctrl", "shift"], key: "T" });
    expect(acceleratorOf(store.read().goTasks)).toBe("Shift+Control+T");
    expect(saved().shortcuts.goTasks).toEqual({ modifiers: ["ctrl", "shift"], key: "T" });
    await store.reset("record");
    expect(acceleratorOf(store.read().record)).toBe("Shift+Control+R");
    expect(Object.keys(saved().shortcuts).sort()).toEqual(["goTasks", "note"]);
    await store.resetAll();
    expect(store.read()).toEqual(defaultBindings("other"));
    expect(saved().shortcuts).toEqual({});
  });
});
