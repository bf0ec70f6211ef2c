import { decodeBase64, readInRanges, type FileRange } from "./fileRanges";
import type { RawBridge } from "./raw";
import type {
  CloseRequestedEvent,
  CloseRequestedHandler,
  Facilities,
  GlobalShortcuts,
  Position,
  Shell,
  Store,
  Tray,
  Unlisten,
  Updater,
  WindowOps,
} from "./types";

// The deep-link facility's event: the URLs a later launch of the program was given.
export const DEEP_LINK_OPENED = "deep-link:opened";

// The shell's event to a page that takes its window's close requests.
export const CLOSE_REQUESTED_EVENT = "window:close-requested";
// The shell's word that the page's own window moved: {x, y}, its outer position in physical pixels.
export const MOVED_EVENT = "window:moved";
// A chosen menu item, to every window: {id}.
export const MENU_CLICK_EVENT = "menu:click";
// A pressed system-wide shortcut, to every window: {shortcut, state}.
export const SHORTCUT_PRESSED_EVENT = "global-shortcut:pressed";

function plugin<T>(raw: RawBridge, facility: string, op: string, args: Record<string, unknown> = {}): Promise<T> {
  return raw.invoke(`plugin:${facility}|${op}`, args) as Promise<T>;
}

// The page's close-request handlers for its own window. The shell tells the page of a request
// only while the page takes them and has listened for the event; the native listener therefore
// comes first, and taking them follows the handlers: from the first one, until the last one goes.
// A request that finds no handler, or none that prevents it, closes the window.
function closeRequests(raw: RawBridge): (handler: CloseRequestedHandler) => Promise<Unlisten> {
  const handlers = new Set<CloseRequestedHandler>();
  let listening: Promise<unknown> | undefined;
  // Taking and giving up go out in the order the handlers came and went.
  let taking = Promise.resolve();
  const setTaking = (take: boolean) => {
    const next = taking.then(() => plugin<void>(raw, "window", "take_close_requests", { label: raw.label, take }));
    taking = next.catch(() => undefined);
    return next;
  };
  const decide = async () => {
    let prevented = false;
    const event: CloseRequestedEvent = {
      label: raw.label,
      get defaultPrevented() {
        return prevented;
      },
      preventDefault() {
        prevented = true;
      },
    };
    for (const handler of [...handlers]) {
      try {
        await handler(event);
      } catch {
        // A failing handler decides nothing; what it prevented before failing stands.
      }
    }
    if (!prevented) await plugin(raw, "window", "destroy", { label: raw.label });
  };
  let taken: Promise<void> | undefined;
  return async (handler) => {
    handlers.add(handler);
    try {
      listening ??= raw.listen(CLOSE_REQUESTED_EVENT, () => void decide()).catch((e: unknown) => {
        listening = undefined;
        throw e;
      });
      await listening;
      taken ??= setTaking(true).catch((e: unknown) => {
        taken = undefined;
        throw e;
      });
      await taken;
    } catch (e) {
      handlers.delete(handler);
      throw e;
    }
    let removed = false;
    return () => {
      if (removed) return;
      removed = true;
      handlers.delete(handler);
      if (handlers.size === 0 && taken) {
        taken = undefined;
        void setTaking(false).catch(() => undefined);
      }
    };
  };
}

function windowOps(raw: RawBridge, label: string, own?: (handler: CloseRequestedHandler) => Promise<Unlisten>): WindowOps {
  const call = <T = void>(op: string, args: Record<string, unknown> = {}) =>
    plugin<T>(raw, "window", op, { label, ...args });
  const notOwn = () => Promise.reject(new Error("only a page's own window decides its closing"));
  const onMoved = async (handler: (position: Position) => void): Promise<Unlisten> => {
    if (!own) throw new Error("only a page hears of its own window's moves");
    const id = await raw.listen(MOVED_EVENT, (p) => {
      const { x, y } = (p ?? {}) as Partial<Position>;
      if (Number.isFinite(x) && Number.isFinite(y)) handler({ x: x!, y: y! });
    });
    return () => raw.unlisten(MOVED_EVENT, id);
  };
  return {
    label,
    show: () => call("show"),
    hide: () => call("hide"),
    setFocus: () => call("set_focus"),
    minimize: () => call("minimize"),
    unminimize: () => call("unminimize"),
    toggleMaximize: () => call("toggle_maximize"),
    setTitle: (title) => call("set_title", { title }),
    title: () => call<string>("title"),
    isVisible: () => call<boolean>("is_visible"),
    isFocused: () => call<boolean>("is_focused"),
    innerSize: () => call("inner_size"),
    setSize: (size) => call("set_size", { ...size }),
    setPosition: (position) => call("set_position", { ...position }),
    outerSize: () => call("outer_size"),
    innerPosition: () => call("inner_position"),
    outerPosition: () => call("outer_position"),
    scaleFactor: () => call("scale_factor"),
    cursorPosition: () => call("cursor_position"),
    startDragging: () => call("start_dragging"),
    currentMonitor: () => call("current_monitor"),
    primaryMonitor: () => call("primary_monitor"),
    availableMonitors: () => call("available_monitors"),
    monitorFromPoint: (point) => call("monitor_from_point", { ...point }),
    isMinimized: () => call("is_minimized"),
    isMaximized: () => call("is_maximized"),
    theme: () => call("theme"),
    onCloseRequested: (handler) => (own ? own(handler) : notOwn()),
    onMoved,
    destroy: () => (own ? call("destroy") : notOwn()),
  };
}

function facilities(raw: RawBridge): Facilities {
  const readFileRange = async (path: string, offset: number, length: number): Promise<FileRange> => {
    const r = await plugin<{ data: string; size: number; stamp: string }>(raw, "fs", "read_file_range", {
      path,
      offset,
      length,
    });
    return { bytes: decodeBase64(r.data), size: r.size, stamp: r.stamp };
  };
  return {
    openUrl: (url) => plugin(raw, "opener", "open_url", { url }),
    openPath: (path) => plugin(raw, "opener", "open_path", { path }),
    revealItemInDir: (path) => plugin(raw, "opener", "reveal_item_in_dir", { path }),
    message: (message, options = {}) => plugin(raw, "dialog", "message", { message, ...options }),
    openDialog: (options = {}) => plugin(raw, "dialog", "open", options),
    saveDialog: (options = {}) => plugin(raw, "dialog", "save", options),
    exists: (path) => plugin(raw, "fs", "exists", { path }),
    mkdir: (path, options = {}) => plugin(raw, "fs", "mkdir", { path, ...options }),
    readDir: (path) => plugin(raw, "fs", "read_dir", { path }),
    readTextFile: (path) => plugin(raw, "fs", "read_text_file", { path }),
    readFile: async (path) => decodeBase64(await plugin<string>(raw, "fs", "read_file", { path })),
    readFileRange,
    readFileBlob: (path, options = {}) =>
      readInRanges(path, (offset, length) => readFileRange(path, offset, length), options),
    currentDeepLink: () => plugin(raw, "deep-link", "get_current"),
    exit: (code = 0) => plugin(raw, "process", "exit", { code }),
    restart: () => plugin(raw, "process", "restart"),
    locale: () => plugin(raw, "os", "locale"),
    platform: () => plugin(raw, "os", "platform"),
    appVersion: () => plugin(raw, "app", "version"),
    notificationPermissionGranted: () => plugin(raw, "notification", "is_permission_granted"),
    requestNotificationPermission: () => plugin(raw, "notification", "request_permission"),
    notify: (notification) => plugin(raw, "notification", "notify", { options: { ...notification } }),
    trayHostAvailable: () => plugin(raw, "tray", "host_available"),
  };
}

function tray(raw: RawBridge): Tray {
  return {
    async create(spec) {
      const rids: number[] = [];
      for (const item of spec.items) {
        const made = await plugin<{ rid: number }>(raw, "menu", "new", {
          kind: "MenuItem",
          options: { id: item.id, text: item.text, enabled: item.enabled ?? true },
        });
        rids.push(made.rid);
      }
      const menu = await plugin<{ rid: number }>(raw, "menu", "new", { kind: "Menu", options: { id: spec.menuId, items: rids } });
      // No icon given: the program's default window icon.
      await plugin(raw, "tray", "new", {
        id: spec.id,
        menu: menu.rid,
        ...(spec.tooltip !== undefined ? { tooltip: spec.tooltip } : {}),
        menuOnLeftClick: spec.menuOnLeftClick ?? true,
      });
    },
    exists: async (id) => (await plugin<string | null>(raw, "tray", "get_by_id", { id })) !== null,
    async remove(id, menuIds = []) {
      if ((await plugin<string | null>(raw, "tray", "get_by_id", { id })) !== null) {
        await plugin(raw, "tray", "remove_by_id", { id });
      }
      for (const menuId of menuIds) await plugin(raw, "menu", "close_by_id", { id: menuId });
    },
    onMenuClick: async (handler) => {
      const id = await raw.listen(MENU_CLICK_EVENT, (payload) => {
        const chosen = (payload as { id?: unknown } | null)?.id;
        if (typeof chosen === "string") handler(chosen);
      });
      return () => raw.unlisten(MENU_CLICK_EVENT, id);
    },
  };
}

// One native listener serves every registered shortcut; each press goes to its accelerator's handler.
function globalShortcuts(raw: RawBridge): GlobalShortcuts {
  type Handler = Parameters<GlobalShortcuts["register"]>[1];
  const handlers = new Map<string, Handler>();
  let listening: Promise<unknown> | undefined;
  const listen = () =>
    (listening ??= raw
      .listen(SHORTCUT_PRESSED_EVENT, (payload) => {
        const p = payload as { shortcut?: unknown; state?: unknown } | null;
        if (typeof p?.shortcut !== "string") return;
        const state = p.state === "Released" ? "Released" : "Pressed";
        handlers.get(p.shortcut)?.({ shortcut: p.shortcut, state });
      })
      .catch((e: unknown) => {
        listening = undefined;
        throw e;
      }));
  return {
    isRegistered: (accelerator) => plugin<boolean>(raw, "global-shortcut", "is_registered", { shortcut: accelerator }),
    async register(accelerator, handler) {
      await listen();
      await plugin(raw, "global-shortcut", "register", { shortcuts: [accelerator] });
      handlers.set(accelerator, handler);
    },
    async unregister(accelerator) {
      handlers.delete(accelerator);
      await plugin(raw, "global-shortcut", "unregister", { shortcuts: [accelerator] });
    },
  };
}

function updater(raw: RawBridge): Updater {
  return {
    check: async () => (await plugin<Awaited<ReturnType<Updater["check"]>>>(raw, "updater", "check")) ?? null,
    downloadAndInstall: () => plugin(raw, "updater", "download_and_install"),
  };
}

async function openStore(raw: RawBridge, path: string, defaults?: Record<string, unknown>): Promise<Store> {
  await plugin(raw, "store", "load", defaults ? { path, defaults } : { path });
  const call = <T>(op: string, args: Record<string, unknown> = {}) => plugin<T>(raw, "store", op, { path, ...args });
  return {
    path,
    get: async <T>(key: string) => {
      const [value, found] = await call<[T, boolean]>("get", { key });
      return found ? value : undefined;
    },
    set: (key, value) => call("set", { key, value }),
    setAt: (key, at, value) => call("set", { key, at, value }),
    has: (key) => call("has", { key }),
    delete: (key) => call("delete", { key }),
    clear: () => call("clear"),
    keys: () => call("keys"),
    entries: <T>() => call<[string, T][]>("entries"),
    length: () => call("length"),
    save: () => call("save"),
    reload: () => call("reload"),
  };
}

// The typed shell over a raw bridge (the native one, or the mock in tests).
export function createShell(raw: RawBridge): Shell {
  return {
    label: raw.label,
    invoke: <T>(cmd: string, args: Record<string, unknown> = {}) => raw.invoke(cmd, args) as Promise<T>,
    listen: async <T>(event: string, handler: (payload: T) => void) => {
      const id = await raw.listen(event, handler as (payload: unknown) => void);
      return () => raw.unlisten(event, id);
    },
    emit: (event, payload = null) => raw.emit(event, payload),
    emitTo: (label, event, payload = null) => raw.emitTo(label, event, payload),
    window: windowOps(raw, raw.label, closeRequests(raw)),
    windowByLabel: (label) => windowOps(raw, label),
    allWindows: () => plugin(raw, "window", "get_all_windows"),
    facilities: facilities(raw),
    tray: tray(raw),
    shortcuts: globalShortcuts(raw),
    updater: updater(raw),
    store: (path, options = {}) => openStore(raw, path, options.defaults),
  };
}
