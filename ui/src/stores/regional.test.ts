import { describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell, type Store } from "../shell";
import * as reporting from "../lib/reporting";
import { fakeStoreFile } from "../test/fakeStoreFile";
import type { LanguageCode } from "../i18n/languages";
import { createPreferencesStore, PREFERENCES_FILE } from "./preferencesStore";
import { createRegionalSync, validRegional, type ProfileConfig } from "./regional";
import { createTaskDefaultsStore, readTaskDefaults } from "./taskDefaults";

function setup(profile: ProfileConfig | undefined, stored: unknown = undefined) {
  const host = createMockShellHost();
  fakeStoreFile(host, stored === undefined ? {} : { preferences: stored });
  const prefs = createPreferencesStore(() => createShell(host.window("main")).store(PREFERENCES_FILE));
  let config = profile;
  const puts: ProfileConfig[] = [];
  let fail = false;
  const languages: LanguageCode[] = [];
  const sync = createRegionalSync({
    prefs,
    profileConfig: () => config,
    putConfig: async (c) => {
      await Promise.resolve();
      if (fail) throw new Error("HTTP 500");
      puts.push(c);
      config = c;
    },
    switchLanguage: async (code) => {
      languages.push(code);
      await prefs.set("regional", { ...(prefs.get("regional") ?? {}), language: code, locale: code });
    },
    systemLanguage: async () => "de",
  });
  return { prefs, sync, puts, languages, failWrites: () => (fail = true) };
}

describe("the regional preferences and the profile", () => {
  it.each([
    ["every valid member kept", { locale: "de-DE", language: "de", country: "DE", dateFormat: "DD/MM/YYYY", firstDay: "monday", timeFormat: "24h", numberFormat: "1.234,56", currency: "EUR", currencyPosition: "after" }, 9],
    ["an unknown date format and a blank currency dropped", { dateFormat: "D.M.Y", currency: " ", timeFormat: "24h" }, 1],
    ["a language that is no interface language dropped", { language: "tr", firstDay: "friday" }, 0],
    ["not an object", "24h", 0],
  ])("%s", (_name, raw, kept) => expect(Object.keys(validRegional(raw))).toHaveLength(kept));

  it("takes the profile's valid members at sign-in, the language through the switch, and writes nothing back", async () => {
    const t = setup({ lastOrg: { name: "a" }, regional: { dateFormat: "YYYY-MM-DD", currency: "EUR", language: "fr", firstDay: "someday" } });
    expect(await t.sync.atSignIn("p-1", { dateFormat: "YYYY-MM-DD", currency: "EUR", language: "fr", firstDay: "someday" })).toBe("profile");
    expect(t.prefs.get("regional")).toEqual({ dateFormat: "YYYY-MM-DD", currency: "EUR", language: "fr", locale: "fr" });
    expect(t.languages).toEqual(["fr"]);
    expect(t.puts).toEqual([]);
    // Once per person and page.
    expect(await t.sync.atSignIn("p-1", {})).toBe("done");
  });

  it("writes this installation's preferences over a profile that holds nothing valid, keeping the rest of its configuration", async () => {
    const t = setup({ lastOrg: { name: "a" }, regional: { dateFormat: "D.M.Y" } }, { regional: { timeFormat: "24h" } });
    expect(await t.sync.atSignIn("p-2", { dateFormat: "D.M.Y" })).toBe("local");
    expect(t.puts).toEqual([{ lastOrg: { name: "a" }, regional: { timeFormat: "24h" } }]);
    expect(t.languages).toEqual([]);
  });

  it("on a fresh installation follows the system's language and the project's currency, and writes them", async () => {
    const t = setup({ lastOrg: { name: "a" } });
    expect(await t.sync.atSignIn("p-3", undefined, "INR")).toBe("system");
    expect(t.languages).toEqual(["de"]);
    expect(t.puts).toEqual([{ lastOrg: { name: "a" }, regional: { language: "de", locale: "de", currency: "INR" } }]);
  });

  it("writes one change after another, and a refused write puts the profile's own preferences back", async () => {
    const t = setup({ regional: { currency: "GBP" } }, { regional: {} });
    await Promise.all([t.sync.update({ currency: "USD" }), t.sync.update({ timeFormat: "24h" })]);
    expect(t.puts.map((c) => c.regional)).toEqual([{ currency: "USD", timeFormat: "24h" }, { currency: "USD", timeFormat: "24h" }]);
    const crumbs = vi.spyOn(reporting, "addBreadcrumb").mockImplementation(() => undefined);
    const reports = vi.spyOn(reporting, "captureError").mockImplementation(() => undefined);
    t.failWrites();
    await t.sync.update({ currency: "JPY" });
    expect(crumbs).toHaveBeenCalledWith("api", "regional preferences save failed", "warning");
    expect(reports.mock.calls[0]![2]).toEqual({ message: "Failed to save regional preferences." });
    expect(t.prefs.get("regional")).toMatchObject({ currency: "USD", timeFormat: "24h" });
    crumbs.mockRestore();
    reports.mockRestore();
  });
});

describe("the regional writes over a profile that did not read well", () => {
  // Read as the cloud sent it, with nulls and wrong types where records belong.
  it.each<[string, ProfileConfig | undefined]>([
    ["no config at all", undefined],
    ["an organization without a name", { lastOrg: { name: null, id: 4 }, lastProject: { name: "p" } }],
    ["an organization that is text", { lastOrg: "acme" }],
    ["a project that is a list", { lastOrg: { name: "a" }, lastProject: [] }],
  ])("with %s, sign-in writes nothing of its own", async (_what, config) => {
    const stored = setup(config, { regional: { timeFormat: "24h" } });
    expect(await stored.sync.atSignIn("p-1", undefined)).toBe("local");
    const fresh = setup(config);
    expect(await fresh.sync.atSignIn("p-2", undefined, "INR")).toBe("system");
    expect([...stored.puts, ...fresh.puts]).toEqual([]);
  });

  it("a change of the user's own sends what read well and leaves out the rest", async () => {
    const t = setup({ lastOrg: { name: null, id: 4 }, lastProject: { name: "p", id: 9 }, theme: "kept" }, { regional: {} });
    await t.sync.update({ timeFormat: "24h" });
    expect(t.puts).toEqual([{ lastProject: { name: "p", id: 9 }, theme: "kept", regional: { timeFormat: "24h" } }]);
  });
});

describe("the regional write chain", () => {
  it("after a refused write whose putting back fails too, the next change is still sent, and no caller is refused", async () => {
    const host = createMockShellHost();
    fakeStoreFile(host, { preferences: { regional: {} } });
    const real = createPreferencesStore(() => createShell(host.window("main")).store(PREFERENCES_FILE));
    // The second write of the file, the putting back, fails.
    let sets = 0;
    const prefs = { ...real, set: (async (k, v) => (++sets === 2 ? Promise.reject(new Error("disk gone")) : real.set(k, v))) as typeof real.set };
    const puts: unknown[] = [];
    let refuse = true;
    const sync = createRegionalSync({
      prefs,
      profileConfig: () => ({ lastOrg: { name: "a" }, regional: { currency: "GBP" } }),
      putConfig: async (c) => {
        if (refuse) throw new Error("HTTP 500");
        puts.push(c.regional);
      },
      switchLanguage: async () => undefined,
      systemLanguage: async () => "de",
    });
    const reports = vi.spyOn(reporting, "captureError").mockImplementation(() => undefined);
    const crumbs = vi.spyOn(reporting, "addBreadcrumb").mockImplementation(() => undefined);
    await expect(sync.update({ currency: "JPY" })).resolves.toBeUndefined();
    expect(sets).toBe(2);
    refuse = false;
    await expect(sync.update({ timeFormat: "24h" })).resolves.toBeUndefined();
    expect(puts).toEqual([{ currency: "JPY", timeFormat: "24h" }]);
    expect(reports.mock.calls.map((c) => (c[2] as { message: string }).message)).toEqual([
      "Failed to save regional preferences.",
      "Failed to put the profile's regional preferences back.",
    ]);
    reports.mockRestore();
    crumbs.mockRestore();
  });
});

describe("the task defaults", () => {
  it.each([
    [null, { priority: "medium", dueDate: "5_days" }],
    [{ priority: "high", dueDate: "1_bday" }, { priority: "high", dueDate: "1_bday" }],
    [{ priority: "urgent", dueDate: "1_bday" }, { priority: "medium", dueDate: "5_days" }],
    [{ priority: "low" }, { priority: "medium", dueDate: "5_days" }],
  ])("a stored %j reads as %j", (stored, want) => expect(readTaskDefaults(stored)).toEqual(want));

  it("saves valid members merged over the current pair and ignores invalid ones", async () => {
    const t = setup(undefined, { taskDefaults: { priority: "low", dueDate: "today" } });
    const defaults = createTaskDefaultsStore(t.prefs);
    await defaults.initialize();
    await defaults.setDefaults({ dueDate: "3_days", priority: "someday" });
    expect(defaults.getDefaults()).toEqual({ priority: "low", dueDate: "3_days" });
  });

  // The preferences file failing at each step: the page runs on, the other callers of the
  // preferences still resolve, and the task defaults leave their own breadcrumbs.
  it.each([
    ["nothing fails", false, false, []],
    ["the load fails", true, false, ["task defaults load failed"]],
    ["the save fails", false, true, ["task defaults save failed"]],
    ["both fail", true, true, ["task defaults load failed", "task defaults save failed"]],
  ])("when %s", async (_case, loadFails, saveFails, crumbs) => {
    const spy = vi.spyOn(reporting, "addBreadcrumb");
    const fail = () => Promise.reject(new Error("disk gone"));
    const file = new Map<string, unknown>([["preferences", { taskDefaults: { priority: "low", dueDate: "today" } }]]);
    const store = {
      path: PREFERENCES_FILE,
      get: (k: string) => (loadFails ? fail() : Promise.resolve(file.get(k))),
      setAt: () => (saveFails ? fail() : Promise.resolve()),
      reload: () => Promise.resolve(),
    } as unknown as Store;
    const prefs = createPreferencesStore(async () => store);
    const defaults = createTaskDefaultsStore(prefs);
    await expect(prefs.initialize()).resolves.toBeUndefined();
    await defaults.initialize();
    expect(defaults.getDefaults()).toEqual(loadFails ? { priority: "medium", dueDate: "5_days" } : { priority: "low", dueDate: "today" });
    await defaults.setDefaults({ priority: "high" });
    // Kept for the page whether or not the file took it.
    expect(defaults.getDefaults().priority).toBe("high");
    await expect(prefs.set("language", "de")).resolves.toBeUndefined();
    const ours = spy.mock.calls.map((c) => c[1]).filter((m) => m.startsWith("task defaults"));
    expect(ours).toEqual(crumbs);
    spy.mockRestore();
  });
});
