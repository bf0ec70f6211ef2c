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

  describe("close requests of the page's own window", () => {
    const takes = () => host.calls.filter((c) => c.cmd === "plugin:window|take_close_requests").map((c) => c.args.take);

    it("close the window when no handler takes them, and ask the page while one does", async () => {
      const main = createShell(host.window("main"));
      expect(host.requestClose("main")).toBe("closed");

      const other = createMockShellHost();
      const page = createShell(other.window("main"));
      const seen: string[] = [];
      const stop = await page.window.onCloseRequested((e) => {
        seen.push(e.label);
        e.preventDefault();
      });
      expect(other.requestClose("main")).toBe("asked");
      await vi.waitFor(() => expect(seen).toEqual(["main"]));
      expect(other.isClosed("main")).toBe(false);

      // The last handler gone, the shell closes the window again without asking.
      stop();
      stop();
      await vi.waitFor(() => expect(other.calls.at(-1)?.args.take).toBe(false));
      expect(other.requestClose("main")).toBe("closed");
      expect(seen).toEqual(["main"]);
      expect(main.label).toBe("main");
    });

    it.each([
      ["no handler prevents it", [false, false], true],
      ["one of two prevents it", [false, true], false],
      ["a handler fails before preventing", ["throw", false], true],
      ["a handler prevents, then fails", ["prevent-throw"], false],
      ["an async handler prevents after a wait", ["async"], false],
    ] as const)("when %s the window closed is %s", async (_why, behaviours, closes) => {
      const page = createShell(host.window("main"));
      for (const b of behaviours) {
        await page.window.onCloseRequested(async (e) => {
          if (b === "throw") throw new Error("handler failed");
          if (b === "prevent-throw") {
            e.preventDefault();
            throw new Error("handler failed");
          }
          if (b === "async") await new Promise((r) => setTimeout(r, 5));
          if (b === true || b === "async") e.preventDefault();
        });
      }
      expect(takes()).toEqual([true]);
      expect(host.requestClose("main")).toBe("asked");
      if (closes) {
        await vi.waitFor(() => expect(host.isClosed("main")).toBe(true));
      } else {
        await new Promise((r) => setTimeout(r, 20));
        expect(host.isClosed("main")).toBe(false);
        expect(host.calls.some((c) => c.cmd === "plugin:window|destroy")).toBe(false);
      }
    });

    it("are only for the page's own window; destroy closes it without asking", async () => {
      const main = createShell(host.window("main"));
      await expect(main.windowByLabel("hud").onCloseRequested(() => {})).rejects.toThrow("own window");
      await expect(main.windowByLabel("hud").destroy()).rejects.toThrow("own window");
      await expect(host.window("main").invoke("plugin:window|destroy", { label: "hud" })).rejects.toMatch("own window");
      await main.window.onCloseRequested((e) => e.preventDefault());
      await main.window.destroy();
      expect(host.isClosed("main")).toBe(true);
      expect(host.isClosed("hud")).toBe(false);
    });

    it("a failed take leaves no handler behind, and a later one takes them again", async () => {
      let refuse = true;
      host.handle("plugin:window|take_close_requests", () => {
        if (refuse) throw "window not found";
        return null;
      });
      const main = createShell(host.window("main"));
      await expect(main.window.onCloseRequested(() => {})).rejects.toBe("window not found");
      refuse = false;
      await expect(main.window.onCloseRequested(() => {})).resolves.toBeTypeOf("function");
      expect(takes()).toEqual([true, true]);
    });
  });

  it("asks the tray facility whether a host shows icons", async () => {
    const main = createShell(host.window("main"));
    await expect(main.facilities.trayHostAvailable()).resolves.toBe(false);
    host.trayHost = true;
    await expect(main.facilities.trayHostAvailable()).resolves.toBe(true);
    expect(host.calls.at(-1)?.cmd).toBe("plugin:tray|host_available");
  });
});
