import { beforeEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell, type MockShellHost } from "./index";

describe("shell over the mock host", () => {
  let host: MockShellHost;
  beforeEach(() => {
    host = createMockShellHost();
  });

  it("invokes commands with their arguments and resolves with the reply", async () => {
    host.handle("read_ipc_token", () => "token-1");
    host.handle("echo", (args, label) => ({ args, label }));
    const main = createShell(host.window("main"));
    await expect(main.invoke("read_ipc_token")).resolves.toBe("token-1");
    await expect(main.invoke("echo", { a: [1, 2] })).resolves.toEqual({ args: { a: [1, 2] }, label: "main" });
  });

  it("rejects with the native error value unchanged", async () => {
    host.handle("read_ipc_token", () => {
      throw { kind: "io", message: "Failed to read IPC token: gone" };
    });
    const main = createShell(host.window("main"));
    await expect(main.invoke("read_ipc_token")).rejects.toEqual({ kind: "io", message: "Failed to read IPC token: gone" });
    await expect(main.invoke("no_such")).rejects.toBe("Command no_such not found");
  });

  it("broadcasts to every window, targets one label, and stops after unlisten", async () => {
    const seen: string[] = [];
    const labels = ["main", "hud", "pill"] as const;
    const unlisten = new Map<string, () => void>();
    for (const label of labels) {
      const s = createShell(host.window(label));
      unlisten.set(label, await s.listen<{ n: number }>("ping", (p) => seen.push(`${label}:${p.n}`)));
    }
    const main = createShell(host.window("main"));
    await main.emit("ping", { n: 1 });
    await main.emitTo("hud", "ping", { n: 2 });
    unlisten.get("pill")!();
    await main.emit("ping", { n: 3 });
    expect(seen).toEqual(["main:1", "hud:1", "pill:1", "hud:2", "main:3", "hud:3"]);
  });

  it("delivers native events asynchronously with a copied payload", async () => {
    const hud = createShell(host.window("hud"));
    const handler = vi.fn();
    await hud.listen("deep-link-received", handler);
    const payload = { url: "corvane://x" };
    host.emitNative("deep-link-received", payload);
    expect(handler).not.toHaveBeenCalled();
    await Promise.resolve();
    expect(handler).toHaveBeenCalledWith({ url: "corvane://x" });
    expect(handler.mock.calls[0][0]).not.toBe(payload);
  });

  it("maps window operations and facilities to the facility calls of the caller's window", async () => {
    host.handle("plugin:window|inner_size", () => ({ width: 1024, height: 720 }));
    host.handle("plugin:window|set_size", () => null);
    host.handle("plugin:fs|read_file", () => "AQL/");
    host.handle("plugin:opener|open_url", () => null);
    const hud = createShell(host.window("hud"));
    await expect(hud.window.innerSize()).resolves.toEqual({ width: 1024, height: 720 });
    await hud.window.setSize({ width: 420, height: 500 });
    const bytes = await hud.facilities.readFile("/tmp/x");
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect([...bytes]).toEqual([1, 2, 255]);
    await hud.facilities.openUrl("https://example.com/");
    expect(host.calls.map((c) => [c.cmd, c.args])).toEqual([
      ["plugin:window|inner_size", { label: "hud" }],
      ["plugin:window|set_size", { label: "hud", width: 420, height: 500 }],
      ["plugin:fs|read_file", { path: "/tmp/x" }],
      ["plugin:opener|open_url", { url: "https://example.com/" }],
    ]);
  });

  it.each([
    ["scaleFactor", [], "scale_factor", {}],
    ["cursorPosition", [], "cursor_position", {}],
    ["startDragging", [], "start_dragging", {}],
    ["currentMonitor", [], "current_monitor", {}],
    ["outerPosition", [], "outer_position", {}],
    ["monitorFromPoint", [{ x: 5, y: 6 }], "monitor_from_point", { x: 5, y: 6 }],
  ] as const)("%s calls the window facility's %s for the caller's window and, by label, for another", async (method, args, op, extra) => {
    host.handle(`plugin:window|${op}`, (a) => a);
    const pill = createShell(host.window("pill"));
    const own = pill.window[method] as (...a: unknown[]) => Promise<unknown>;
    await expect(own(...args)).resolves.toEqual({ label: "pill", ...extra });
    const other = pill.windowByLabel("notification")[method] as (...a: unknown[]) => Promise<unknown>;
    await expect(other(...args)).resolves.toEqual({ label: "notification", ...extra });
  });

  it("opens a store and reads missing keys as undefined", async () => {
    const data = new Map<string, unknown>();
    host.handle("plugin:store|load", () => null);
    host.handle("plugin:store|set", (a) => void data.set(a.key as string, a.value));
    host.handle("plugin:store|get", (a) => [data.get(a.key as string) ?? null, data.has(a.key as string)]);
    const store = await createShell(host.window("main")).store("settings.json");
    await store.set("theme", "dark");
    await expect(store.get("theme")).resolves.toBe("dark");
    await expect(store.get("missing")).resolves.toBeUndefined();
    expect(host.calls[1].args).toEqual({ path: "settings.json", key: "theme", value: "dark" });
    await store.setAt("prefs", ["geometry", "pill"], { x: 1 });
    expect(host.calls.at(-1)?.args).toEqual({ path: "settings.json", key: "prefs", at: ["geometry", "pill"], value: { x: 1 } });
  });
});
