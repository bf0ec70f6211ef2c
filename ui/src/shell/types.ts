// What the web application may ask of the window shell. The native bridge and the test mock both
// implement it; everything else in the application reaches the shell only through this module.

import type { FileRange, ReadInRangesOptions } from "./fileRanges";

export type { FileRange, ReadInRangesOptions } from "./fileRanges";

export type WindowLabel = "main" | "hud" | "pill" | "notification";

export type EventHandler<T = unknown> = (payload: T) => void;
export type Unlisten = () => void;

export interface Size {
  width: number;
  height: number;
}

export interface Position {
  x: number;
  y: number;
}

export interface Monitor {
  name: string | null;
  position: Position;
  size: Size;
  workArea: { position: Position; size: Size };
  scaleFactor: number;
}

// A request to close the page's own window (its close button, the window manager). Unless a
// handler calls `preventDefault`, the window closes once every handler has run; closing the
// program's main window ends the program.
export interface CloseRequestedEvent {
  readonly label: string;
  readonly defaultPrevented: boolean;
  preventDefault(): void;
}

export type CloseRequestedHandler = (event: CloseRequestedEvent) => void | Promise<void>;

// Operations on a window, the caller's own by default. The shell decides per window group which
// of them it answers.
export interface WindowOps {
  readonly label: string;
  show(): Promise<void>;
  hide(): Promise<void>;
  setFocus(): Promise<void>;
  minimize(): Promise<void>;
  unminimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  setTitle(title: string): Promise<void>;
  title(): Promise<string>;
  isVisible(): Promise<boolean>;
  isFocused(): Promise<boolean>;
  innerSize(): Promise<Size>;
  setSize(size: Size): Promise<void>;
  setPosition(position: Position): Promise<void>;
  outerSize(): Promise<Size>;
  innerPosition(): Promise<Position>;
  outerPosition(): Promise<Position>;
  scaleFactor(): Promise<number>;
  cursorPosition(): Promise<Position>;
  startDragging(): Promise<void>;
  currentMonitor(): Promise<Monitor | null>;
  primaryMonitor(): Promise<Monitor | null>;
  availableMonitors(): Promise<Monitor[]>;
  monitorFromPoint(point: Position): Promise<Monitor | null>;
  isMinimized(): Promise<boolean>;
  isMaximized(): Promise<boolean>;
  theme(): Promise<"light" | "dark">;
  // The page decides its own window's close requests while at least one handler is registered
  // (resolved once the shell asks the page); without one, a close request closes the window.
  // Only for the page's own window (`shell.window`); elsewhere both reject.
  onCloseRequested(handler: CloseRequestedHandler): Promise<Unlisten>;
  // Every change of the page's own window's place (outer position, physical pixels), however it
  // came: a drag the window manager runs among them, which ends without a button release reaching
  // the page. Only for the page's own window; elsewhere it rejects.
  onMoved(handler: (position: Position) => void): Promise<Unlisten>;
  // Closes the page's own window for real, asking nobody.
  destroy(): Promise<void>;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface Facilities {
  openUrl(url: string): Promise<void>;
  openPath(path: string): Promise<void>;
  revealItemInDir(path: string): Promise<void>;
  message(message: string, options?: { title?: string; kind?: "info" | "warning" | "error" }): Promise<void>;
  openDialog(options?: {
    title?: string;
    directory?: boolean;
    multiple?: boolean;
    filters?: DialogFilter[];
  }): Promise<string[] | null>;
  saveDialog(options?: { title?: string; defaultPath?: string }): Promise<string | null>;
  exists(path: string): Promise<boolean>;
  mkdir(path: string, options?: { recursive?: boolean }): Promise<void>;
  readDir(path: string): Promise<{ name: string; isDirectory: boolean; isFile: boolean; isSymlink: boolean }[]>;
  readTextFile(path: string): Promise<string>;
  // The whole file, which the shell answers as one base64 text; it refuses a file of more than
  // 64 MiB (read those with readFileBlob).
  readFile(path: string): Promise<Uint8Array>;
  // One range of a file: at most `length` bytes from `offset`, fewer only at the end.
  readFileRange(path: string, offset: number, length: number): Promise<FileRange>;
  // A file of any size, read in ranges into a Blob; fails when the file changes meanwhile.
  readFileBlob(path: string, options?: ReadInRangesOptions): Promise<Blob>;
  // The links of a later launch arrive as the shell event `DEEP_LINK_OPENED` (a list of URLs).
  currentDeepLink(): Promise<string[] | null>;
  exit(code?: number): Promise<void>;
  restart(): Promise<void>;
  locale(): Promise<string | null>;
  platform(): Promise<string>;
  // The program's version text ("0.2.0-64").
  appVersion(): Promise<string>;
  // Desktop notifications: the shell's permission answer, a request for it, and one shown
  // notification (its id).
  notificationPermissionGranted(): Promise<boolean>;
  requestNotificationPermission(): Promise<string>;
  notify(notification: { title: string; body?: string; sound?: string }): Promise<number>;
  // Whether something on the desktop shows tray icons now (a status-notifier host, an X11
  // system tray). Where nothing does, an icon is never seen and a window hidden to the tray
  // could not be brought back.
  trayHostAvailable(): Promise<boolean>;
}

// The tray icon and its menu. Menu items are the shell's resources, named by the page's ids; a
// chosen item arrives as "menu:click" {id} (`onMenuClick`).
export interface MenuItemSpec {
  id: string;
  text: string;
  enabled?: boolean;
}

export interface TraySpec {
  id: string;
  // The menu's own id; its items in order.
  menuId: string;
  items: MenuItemSpec[];
  tooltip?: string;
  // Shown on a left click too (where the desktop tells the clicks apart).
  menuOnLeftClick?: boolean;
}

export interface Tray {
  // Builds the items, the menu holding them and the icon (the program's default icon).
  create(spec: TraySpec): Promise<void>;
  exists(id: string): Promise<boolean>;
  // Removes the icon, and the menu and items it was made with when named.
  remove(id: string, menuIds?: readonly string[]): Promise<void>;
  onMenuClick(handler: (id: string) => void): Promise<Unlisten>;
}

// System-wide shortcuts by accelerator text ("Shift+Control+N").
export interface GlobalShortcuts {
  isRegistered(accelerator: string): Promise<boolean>;
  register(accelerator: string, handler: (event: { shortcut: string; state: "Pressed" | "Released" }) => void): Promise<void>;
  unregister(accelerator: string): Promise<void>;
}

// An update newer than the running version, as the shell found it.
export interface UpdateInfo {
  version: string;
  currentVersion: string;
  body?: string | null;
}

export interface Updater {
  // Null when nothing newer is offered.
  check(): Promise<UpdateInfo | null>;
  // Downloads, verifies and installs the release the last check found.
  downloadAndInstall(): Promise<void>;
}

export interface Store {
  readonly path: string;
  get<T>(key: string): Promise<T | undefined>;
  set(key: string, value: unknown): Promise<void>;
  // Replaces one member inside the key's object, in one step of the shell: two windows that each
  // change a different member of one object both keep their change.
  setAt(key: string, at: readonly string[], value: unknown): Promise<void>;
  has(key: string): Promise<boolean>;
  delete(key: string): Promise<boolean>;
  clear(): Promise<void>;
  keys(): Promise<string[]>;
  entries<T = unknown>(): Promise<[string, T][]>;
  length(): Promise<number>;
  save(): Promise<void>;
  reload(): Promise<void>;
}

export interface Shell {
  // Label of the window this page runs in ("" outside the program).
  readonly label: string;
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: EventHandler<T>): Promise<Unlisten>;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
  readonly window: WindowOps;
  // The same operations on another window, by its label.
  windowByLabel(label: string): WindowOps;
  allWindows(): Promise<string[]>;
  readonly facilities: Facilities;
  readonly tray: Tray;
  readonly shortcuts: GlobalShortcuts;
  readonly updater: Updater;
  store(path: string, options?: { defaults?: Record<string, unknown> }): Promise<Store>;
}
