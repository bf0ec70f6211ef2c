// An in-memory stand-in for the native shell: several windows that share one event bus, and
// command handlers the test supplies. It behaves like the native side where the application can
// tell: payloads are copied through JSON, events to a label reach only that window (held until
// that window has listened for their name once, as the native shell holds them for a page that is
// not ready yet), and a command without a handler is rejected with the native text. Like the
// native shell it answers, unless the test handles them itself, a page taking its window's close
// requests and destroying its window, the tray-host query, menus and tray icons, system-wide
// shortcuts, and the program's version.

import type { RawBridge } from "./raw";

export type MockHandler = (args: Record<string, unknown>, label: string) => unknown;

export interface MockShellHost {
  // The raw bridge of one window.
  window(label: string): RawBridge;
  // Handles a command name (or "plugin:<facility>|<op>"); a thrown value becomes the rejection.
  handle(cmd: string, handler: MockHandler): void;
  // An event from the native side, to every window or to one label.
  emitNative(event: string, payload: unknown, target?: string): void;
  // Every invocation seen, in order.
  readonly calls: { label: string; cmd: string; args: Record<string, unknown> }[];
  // What "plugin:tray|host_available" answers (false, as on a desktop without a tray).
  trayHost: boolean;
  // What "plugin:app|version" answers.
  appVersion: string;
  // A close request for the window, as the user's close button makes it: "asked" when its page
  // takes close requests and listens for them (it then decides), else "closed".
  requestClose(label: string): "asked" | "closed";
  // Whether the window has been closed for real (a close nobody took, or its page's `destroy`).
  isClosed(label: string): boolean;
  // The tray icons that exist, with the items of their menus in order.
  trays(): Map<string, { tooltip: string | null; items: { id: string; text: string }[] }>;
  // The user choosing a menu item: "menu:click" {id} to every window, as the native side does.
  chooseMenuItem(id: string): boolean;
  // The accelerators registered now.
  readonly registeredShortcuts: Set<string>;
  // A system-wide shortcut pressed: "global-shortcut:pressed" when it is registered.
  pressShortcut(accelerator: string): boolean;
}

const CLOSE_REQUESTED = "window:close-requested";

interface MockMenuNode {
  id: string;
  kind: string;
  text: string;
  items: number[];
}

const copy = <T>(value: T): T => (value === undefined ? (null as T) : JSON.parse(JSON.stringify(value)));

export function createMockShellHost(): MockShellHost {
  const handlers = new Map<string, MockHandler>();
  const listeners = new Map<string, Map<number, { event: string; handler: (payload: unknown) => void }>>();
  const calls: MockShellHost["calls"] = [];
  const listened = new Map<string, Set<string>>();
  const held = new Map<string, { event: string; text: string }[]>();
  const takesClose = new Set<string>();
  const closed = new Set<string>();
  const menus = new Map<number, MockMenuNode>();
  const trays = new Map<string, { menu: number | null; tooltip: string | null }>();
  const registeredShortcuts = new Set<string>();
  let nextId = 1;
  let nextRid = 1;

  const deliverText = (event: string, text: string, target?: string) => {
    for (const [label, byId] of listeners) {
      if (target !== undefined && target !== label) continue;
      for (const { event: name, handler } of [...byId.values()]) {
        if (name === event) handler(JSON.parse(text));
      }
    }
  };
  const deliver = (event: string, payload: unknown, target?: string) => {
    const text = JSON.stringify(payload ?? null);
    if (target !== undefined && !listened.get(target)?.has(event)) {
      held.set(target, [...(held.get(target) ?? []), { event, text }]);
      return;
    }
    deliverText(event, text, target);
  };
  const firstListen = (label: string, event: string) => {
    const names = listened.get(label) ?? new Set<string>();
    listened.set(label, names);
    if (names.has(event)) return;
    names.add(event);
    const waiting = held.get(label) ?? [];
    held.set(label, waiting.filter((e) => e.event !== event));
    const due = waiting.filter((e) => e.event === event);
    if (due.length > 0) queueMicrotask(() => due.forEach((e) => deliverText(e.event, e.text, label)));
  };

  // The page decides only its own window's closing.
  const ownWindow = (args: Record<string, unknown>, label: string) => {
    if (args.label !== undefined && args.label !== label) throw "a page may decide the closing of its own window only";
    return label;
  };
  const builtIn = new Map<string, MockHandler>([
    [
      "plugin:window|take_close_requests",
      (args, label) => {
        if (typeof args.take !== "boolean") throw "invalid args `take` for command `take_close_requests`";
        if (args.take) takesClose.add(ownWindow(args, label));
        else takesClose.delete(ownWindow(args, label));
        return null;
      },
    ],
    [
      "plugin:window|destroy",
      (args, label) => {
        closed.add(ownWindow(args, label));
        takesClose.delete(label);
        return null;
      },
    ],
    ["plugin:tray|host_available", () => host.trayHost],
    ["plugin:app|version", () => host.appVersion],
    [
      "plugin:menu|new",
      (args) => {
        const options = (args.options ?? {}) as { id?: string; text?: string; items?: number[] };
        const id = options.id ?? `menu-${nextRid}`;
        if ([...menus.values()].some((n) => n.id === id)) throw `a menu item with the id \`${id}\` exists already`;
        for (const item of options.items ?? []) if (!menus.has(item)) throw `no menu item ${item}`;
        const rid = nextRid++;
        menus.set(rid, { id, kind: String(args.kind), text: options.text ?? "", items: [...(options.items ?? [])] });
        return { rid, id, kind: args.kind };
      },
    ],
    [
      "plugin:menu|close_by_id",
      (args) => {
        const found = [...menus.entries()].find(([, n]) => n.id === args.id);
        if (!found) return false;
        menus.delete(found[0]);
        for (const n of menus.values()) n.items = n.items.filter((i) => i !== found[0]);
        return true;
      },
    ],
    [
      "plugin:tray|new",
      (args) => {
        const id = String(args.id);
        if (trays.has(id)) throw `tray icon \`${id}\` exists already`;
        const menu = typeof args.menu === "number" ? args.menu : null;
        if (menu !== null && !menus.has(menu)) throw `no menu ${menu}`;
        trays.set(id, { menu, tooltip: typeof args.tooltip === "string" ? args.tooltip : null });
        return id;
      },
    ],
    ["plugin:tray|get_by_id", (args) => (trays.has(String(args.id)) ? args.id : null)],
    [
      "plugin:tray|remove_by_id",
      (args) => {
        if (!trays.delete(String(args.id))) throw `no tray icon \`${String(args.id)}\``;
        return null;
      },
    ],
    ["plugin:global-shortcut|is_registered", (args) => registeredShortcuts.has(String(args.shortcut))],
    [
      "plugin:global-shortcut|register",
      (args) => {
        const list = args.shortcuts as string[];
        const taken = list.find((s) => registeredShortcuts.has(s));
        if (taken) throw `cannot register shortcut \`${taken}\`: already registered`;
        list.forEach((s) => registeredShortcuts.add(s));
        return null;
      },
    ],
    [
      "plugin:global-shortcut|unregister",
      (args) => {
        (args.shortcuts as string[]).forEach((s) => registeredShortcuts.delete(s));
        return null;
      },
    ],
  ]);

  const windows = new Map<string, RawBridge>();
  const host: MockShellHost = {
    calls,
    trayHost: false,
    appVersion: "0.2.0-64",
    requestClose(label) {
      if (closed.has(label)) return "closed";
      if (takesClose.has(label) && listened.get(label)?.has(CLOSE_REQUESTED)) {
        deliverText(CLOSE_REQUESTED, JSON.stringify({ label }), label);
        return "asked";
      }
      closed.add(label);
      return "closed";
    },
    isClosed: (label) => closed.has(label),
    trays() {
      const view: ReturnType<MockShellHost["trays"]> = new Map();
      for (const [id, t] of trays) {
        const items = (t.menu !== null ? menus.get(t.menu)?.items ?? [] : [])
          .map((rid) => menus.get(rid))
          .filter((n): n is MockMenuNode => n !== undefined)
          .map((n) => ({ id: n.id, text: n.text }));
        view.set(id, { tooltip: t.tooltip, items });
      }
      return view;
    },
    chooseMenuItem(id) {
      if (![...menus.values()].some((n) => n.id === id)) return false;
      queueMicrotask(() => deliver("menu:click", { id }));
      return true;
    },
    registeredShortcuts,
    pressShortcut(accelerator) {
      if (!registeredShortcuts.has(accelerator)) return false;
      queueMicrotask(() => deliver("global-shortcut:pressed", { shortcut: accelerator, state: "Pressed" }));
      return true;
    },
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    emitNative: (event, payload, target) => queueMicrotask(() => deliver(event, payload, target)),
    window(label) {
      const existing = windows.get(label);
      if (existing) return existing;
      listeners.set(label, new Map());
      const raw: RawBridge = {
        label,
        async invoke(cmd, args = {}) {
          calls.push({ label, cmd, args: copy(args) });
          const handler = handlers.get(cmd) ?? builtIn.get(cmd);
          if (!handler) throw `Command ${cmd} not found`;
          return copy(await handler(copy(args), label));
        },
        async listen(event, handler) {
          const id = nextId++;
          listeners.get(label)!.set(id, { event, handler });
          firstListen(label, event);
          return id;
        },
        unlisten(_event, id) {
          listeners.get(label)!.delete(id);
        },
        async emit(event, payload) {
          deliver(event, payload);
        },
        async emitTo(target, event, payload) {
          deliver(event, payload, target);
        },
      };
      windows.set(label, raw);
      return raw;
    },
  };
  return host;
}
