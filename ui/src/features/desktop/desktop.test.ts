import { describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell, type UpdateInfo } from "../../shell";
import { createShortcutRegistrar } from "./globalShortcuts";
import { createUpdateService, type UpdaterDeps } from "./updater";

const flush = async (n = 20) => {
  for (let i = 0; i < n; i++) await Promise.resolve();
};

describe("system-wide shortcut chain", () => {
  function setup() {
    const host = createMockShellHost();
    const shell = createShell(host.window("main"));
    const emitted: string[] = [];
    const crumbs: string[] = [];
    const reports: string[] = [];
    const registrar = createShortcutRegistrar({
      shortcuts: shell.shortcuts,
      emit: (event) => emitted.push(event),
      breadcrumb: (message, category, level) => crumbs.push(`${category}/${level}: ${message}`),
      report: (_e, message) => reports.push(message),
    });
    const ops = () =>
      host.calls
        .filter((c) => c.cmd.startsWith("plugin:global-shortcut|"))
        .map((c) => `${c.cmd.split("|")[1]} ${JSON.stringify(c.args.shortcuts ?? c.args.shortcut)}`);
    return { host, registrar, emitted, crumbs, reports, ops };
  }

  it("takes over a registered accelerator, emits on a press, and lets go once the page goes", async () => {
    const { host, registrar, emitted, ops } = setup();
    await host.window("main").invoke("plugin:global-shortcut|register", { shortcuts: ["Shift+Control+N"] });
    const release = registrar.register({ note: "Shift+Control+N", record: "Shift+Control+R" });
    await registrar.idle();
    expect(ops().slice(1)).toEqual([
      'is_registered "Shift+Control+N"',
      'unregister ["Shift+Control+N"]',
      'register ["Shift+Control+N"]',
      'is_registered "Shift+Control+R"',
      'register ["Shift+Control+R"]',
    ]);
    host.pressShortcut("Shift+Control+R");
    host.pressShortcut("Shift+Control+N");
    await flush();
    expect(emitted).toEqual(["global-shortcut-record", "global-shortcut-note"]);
    await release();
    expect([...host.registeredShortcuts]).toEqual([]);
  });

  it("with a binding changed during registration, unregisters only after the chain and ends with the new set", async () => {
    const { host, registrar, ops } = setup();
    // The shell answers slowly: the change comes while the first chain still runs.
    let answer!: () => void;
    const gate = new Promise<void>((r) => (answer = r));
    let first = true;
    host.handle("plugin:global-shortcut|is_registered", async (args) => {
      if (first) {
        first = false;
        await gate;
      }
      return host.registeredShortcuts.has(String(args.shortcut));
    });
    const releaseFirst = registrar.register({ note: "Shift+Control+N", record: "Shift+Control+R" });
    await flush();
    const releasing = releaseFirst();
    const releaseSecond = registrar.register({ note: "Shift+Control+Q", record: "Shift+Control+R" });
    await flush();
    expect(ops()).toEqual(['is_registered "Shift+Control+N"']);
    answer();
    await releasing;
    await registrar.idle();
    expect(ops()).toEqual([
      'is_registered "Shift+Control+N"',
      'register ["Shift+Control+N"]',
      'is_registered "Shift+Control+R"',
      'register ["Shift+Control+R"]',
      // the old set goes only now, after its chain
      'unregister ["Shift+Control+N"]',
      'unregister ["Shift+Control+R"]',
      'is_registered "Shift+Control+Q"',
      'register ["Shift+Control+Q"]',
      'is_registered "Shift+Control+R"',
      'register ["Shift+Control+R"]',
    ]);
    expect([...host.registeredShortcuts].sort()).toEqual(["Shift+Control+Q", "Shift+Control+R"]);
    await releaseSecond();
    expect([...host.registeredShortcuts]).toEqual([]);
  });

  it("reports a failure silently with a breadcrumb", async () => {
    const { host, registrar, crumbs, reports } = setup();
    host.handle("plugin:global-shortcut|register", () => {
      throw "cannot register shortcut `Shift+Control+N`: the key is grabbed by another program";
    });
    registrar.register({ note: "Shift+Control+N", record: "Shift+Control+R" });
    await registrar.idle();
    expect(crumbs).toEqual(["ipc/warning: register global shortcuts failed"]);
    expect(reports).toEqual(["Failed to register desktop global shortcuts."]);
  });
});

describe("updates", () => {
  const found: UpdateInfo = { version: "0.3.0", currentVersion: "0.2.0", body: "notes" };

  function setup(over: { check?: () => Promise<UpdateInfo | null>; install?: () => Promise<void>; recording?: Promise<void> | null } = {}) {
    const seen: string[] = [];
    let install!: () => void;
    const deps: UpdaterDeps = {
      updater: {
        check: vi.fn(over.check ?? (async () => found)),
        downloadAndInstall: vi.fn(over.install ?? (async () => undefined)),
      },
      texts: {
        available: (v) => `Update ${v} is available.`,
        latest: () => "You are already on the latest version.",
        installing: (v) => `Installing ${v}...`,
        checkFailed: () => "Update check failed.",
        installFailed: () => "Update installation failed.",
        restartsAfterRecording: () => "Corvane restarts when the recording ends.",
      },
      offer: (u, i) => {
        seen.push(`offer ${u.version}`);
        install = i;
      },
      info: (m) => seen.push(`info ${m}`),
      error: (m) => seen.push(`error ${m}`),
      report: (_e, source) => seen.push(`report ${source}`),
      restart: vi.fn(async () => void seen.push("restart")),
      recordingSettled: () => over.recording ?? null,
    };
    const service = createUpdateService(deps);
    return { service, deps, seen, install: () => install() };
  }

  it.each([
    ["found", async () => found, ["offer 0.3.0"], { kind: "available", message: "Update 0.3.0 is available." }],
    ["none", async () => null, [], { kind: "latest", message: "You are already on the latest version." }],
    ["error", async () => Promise.reject("manifest answered HTTP 500"), ["report updater-check"], { kind: "error", message: "manifest answered HTTP 500" }],
    ["error without a message", async () => Promise.reject({}), ["report updater-check"], { kind: "error", message: "Update check failed." }],
  ])("a check that finds %s: quietly %j, with feedback %j", async (_name, check, quiet, feedback) => {
    const a = setup({ check });
    await a.service.checkQuietly();
    expect(a.seen).toEqual(quiet);
    const b = setup({ check });
    expect(await b.service.checkWithFeedback()).toMatchObject(feedback);
  });

  it("ignores a check while another runs", async () => {
    let answer!: (u: UpdateInfo | null) => void;
    const { service, deps } = setup({ check: () => new Promise((r) => (answer = r)) });
    const first = service.checkQuietly();
    expect(await service.checkWithFeedback()).toEqual({ kind: "busy" });
    answer(null);
    await first;
    expect(deps.updater.check).toHaveBeenCalledTimes(1);
  });

  it("installs once when pressed twice, then restarts", async () => {
    let finish!: () => void;
    const { service, deps, seen, install } = setup({ install: () => new Promise((r) => (finish = r)) });
    await service.checkQuietly();
    install();
    install();
    expect(await service.install(found)).toBe(null);
    expect(service.phase()).toBe("installing");
    finish();
    await vi.waitFor(() => expect(deps.restart).toHaveBeenCalledTimes(1));
    expect(deps.updater.downloadAndInstall).toHaveBeenCalledTimes(1);
    expect(seen).toEqual(["offer 0.3.0", "restart"]);
  });

  it.each([
    ["with its text", "signature of the package does not match the key", "signature of the package does not match the key"],
    ["without a message", {}, "Update installation failed."],
    ["with a blank message", new Error("  "), "Update installation failed."],
  ])("reports a failed installation and shows it %s, with no restart", async (_name, failure, shown) => {
    const { service, deps, seen } = setup({ install: async () => Promise.reject(failure) });
    expect(await service.install(found)).toBe("Installing 0.3.0...");
    await vi.waitFor(() => expect(seen).toContain(`error ${shown}`));
    expect(seen).toEqual(["report updater-install", `error ${shown}`]);
    expect(deps.restart).not.toHaveBeenCalled();
    expect(service.phase()).toBe("idle");
  });

  it("during a recording installs at once and restarts only once the recording has settled", async () => {
    let settle!: () => void;
    const recording = new Promise<void>((r) => (settle = r));
    const { service, deps, seen } = setup({ recording });
    await service.install(found);
    await vi.waitFor(() => expect(seen).toContain("info Corvane restarts when the recording ends."));
    expect(deps.updater.downloadAndInstall).toHaveBeenCalledTimes(1);
    await flush();
    expect(deps.restart).not.toHaveBeenCalled();
    expect(service.phase()).toBe("waiting-for-recording");
    settle();
    await vi.waitFor(() => expect(deps.restart).toHaveBeenCalledTimes(1));
  });
});
