// The key bindings of the main window: the twelve actions, their defaults per platform, the
// accelerator text the shell reads, the checks the shortcut editor shows, and the matcher for key
// presses inside the page. Pure: the user's overrides come in as plain values.

import type { TextKey } from "../../i18n";
import "../../i18n/chunkTexts/desktop";

export type Modifier = "meta" | "shift" | "alt" | "ctrl";
export const MODIFIERS: readonly Modifier[] = ["meta", "shift", "alt", "ctrl"];

export interface Binding {
  modifiers: Modifier[];
  key: string;
}

export type Platform = "mac" | "windows" | "other";
export type ActionScope = "global" | "in-app";
export type ActionGroup = "system" | "general" | "navigation";

export const ACTION_IDS = [
  "note",
  "record",
  "newMeeting",
  "commandPalette",
  "search",
  "toggleChat",
  "openSettings",
  "showShortcuts",
  "goHome",
  "goMeetings",
  "goTasks",
  "goDeals",
] as const;
export type ActionId = (typeof ACTION_IDS)[number];

export interface KeyAction {
  id: ActionId;
  scope: ActionScope;
  group: ActionGroup;
  // The binding on Windows (and wherever the platform is neither macOS nor Windows).
  defaultBinding: Binding;
  label: TextKey;
}

const b = (key: string, ...modifiers: Modifier[]): Binding => ({ modifiers, key });

// In table order: the in-app matcher tries them in this order.
export const KEY_ACTIONS: readonly KeyAction[] = [
  { id: "note", scope: "global", group: "system", defaultBinding: b("N", "ctrl", "shift"), label: "desktop.actions.note" },
  { id: "record", scope: "global", group: "system", defaultBinding: b("R", "ctrl", "shift"), label: "desktop.actions.record" },
  { id: "newMeeting", scope: "in-app", group: "general", defaultBinding: b("N", "ctrl"), label: "desktop.actions.newMeeting" },
  { id: "commandPalette", scope: "in-app", group: "general", defaultBinding: b("K", "ctrl"), label: "desktop.actions.commandPalette" },
  { id: "search", scope: "in-app", group: "general", defaultBinding: b("/", "ctrl"), label: "desktop.actions.search" },
  { id: "toggleChat", scope: "in-app", group: "general", defaultBinding: b("J", "ctrl"), label: "desktop.actions.toggleChat" },
  { id: "openSettings", scope: "in-app", group: "general", defaultBinding: b(",", "ctrl"), label: "desktop.actions.openSettings" },
  { id: "showShortcuts", scope: "in-app", group: "general", defaultBinding: b("S", "ctrl", "alt"), label: "desktop.actions.showShortcuts" },
  { id: "goHome", scope: "in-app", group: "navigation", defaultBinding: b("H", "ctrl", "alt"), label: "desktop.actions.goHome" },
  { id: "goMeetings", scope: "in-app", group: "navigation", defaultBinding: b("M", "ctrl", "alt"), label: "desktop.actions.goMeetings" },
  { id: "goTasks", scope: "in-app", group: "navigation", defaultBinding: b("T", "ctrl", "alt"), label: "desktop.actions.goTasks" },
  { id: "goDeals", scope: "in-app", group: "navigation", defaultBinding: b("D", "ctrl", "alt"), label: "desktop.actions.goDeals" },
];

export type Bindings = Record<ActionId, Binding>;

const PUNCTUATION = [",", ".", "/", ";", "'", "[", "]", "\\", "`", "-", "="];
const NAMED_KEYS = ["Enter", "Space", "Tab", "Backspace"];

// Every key a binding may use, in the order the shortcut editor offers them.
export const BINDING_KEYS: readonly string[] = [
  ..."ABCDEFGHIJKLMNOPQRSTUVWXYZ",
  ..."0123456789",
  ...PUNCTUATION,
  ...NAMED_KEYS,
];

export function isBindingKey(key: string): boolean {
  return /^[A-Z0-9]$/.test(key) || PUNCTUATION.includes(key) || NAMED_KEYS.includes(key);
}

// The program's own user agent names neither macOS nor Windows: it takes the Windows defaults.
export function platformOf(userAgent: string): Platform {
  const ua = userAgent.toLowerCase();
  if (ua.includes("mac")) return "mac";
  if (ua.includes("windows")) return "windows";
  return "other";
}

// macOS puts Command where the others hold Ctrl, and Command with Control where they hold Ctrl+Alt.
function forMac(binding: Binding): Binding {
  const has = (m: Modifier) => binding.modifiers.includes(m);
  if (!has("ctrl")) return binding;
  const modifiers = MODIFIERS.filter((m) => {
    if (m === "meta") return true;
    if (m === "ctrl") return has("alt");
    if (m === "alt") return false;
    return has(m);
  });
  return { modifiers, key: binding.key };
}

export function defaultBindings(platform: Platform): Bindings {
  const out = {} as Bindings;
  for (const a of KEY_ACTIONS) out[a.id] = platform === "mac" ? forMac(a.defaultBinding) : a.defaultBinding;
  return out;
}

const ACCELERATOR_NAMES: Record<Modifier, string> = {
  meta: "CommandOrControl",
  shift: "Shift",
  alt: "Alt",
  ctrl: "Control",
};

// The shell's text for a binding: modifiers in the fixed order meta, shift, alt, ctrl, then the key.
export function acceleratorOf(binding: Binding): string {
  const parts = MODIFIERS.filter((m) => binding.modifiers.includes(m)).map((m) => ACCELERATOR_NAMES[m]);
  if (binding.key) parts.push(binding.key);
  return parts.join("+");
}

export function isComplete(binding: Binding): boolean {
  return binding.modifiers.length > 0 && binding.key.length > 0;
}

// The actions whose complete bindings share their accelerator with another action's.
export function conflictingActions(bindings: Partial<Bindings>): Set<ActionId> {
  const byAccelerator = new Map<string, ActionId[]>();
  for (const id of ACTION_IDS) {
    const binding = bindings[id];
    if (!binding || !isComplete(binding)) continue;
    const accelerator = acceleratorOf(binding);
    byAccelerator.set(accelerator, [...(byAccelerator.get(accelerator) ?? []), id]);
  }
  const out = new Set<ActionId>();
  for (const ids of byAccelerator.values()) if (ids.length > 1) ids.forEach((id) => out.add(id));
  return out;
}

// The other actions a binding for `id` would collide with.
export function conflictsWith(id: ActionId, binding: Binding, bindings: Partial<Bindings>): ActionId[] {
  if (!isComplete(binding)) return [];
  const accelerator = acceleratorOf(binding);
  return ACTION_IDS.filter((other) => {
    const theirs = bindings[other];
    return other !== id && theirs !== undefined && isComplete(theirs) && acceleratorOf(theirs) === accelerator;
  });
}

// Win+D, Win+E, Win+L, Win+R, Win+Tab and Alt+Tab, which Windows keeps for itself. The same list
// counts wherever the Windows defaults do.
const RESERVED = new Set(
  [b("D", "meta"), b("E", "meta"), b("L", "meta"), b("R", "meta"), b("Tab", "meta"), b("Tab", "alt")].map(acceleratorOf),
);

// Command with Q, W, H, M, Space or Tab, and Command+Shift with Q, 3, 4 or 5, which macOS keeps.
const MAC_RESERVED = new Set(
  [...["Q", "W", "H", "M", "Space", "Tab"].map((k) => b(k, "meta")), ...["Q", "3", "4", "5"].map((k) => b(k, "meta", "shift"))].map(acceleratorOf),
);

export function isReserved(binding: Binding, platform: Platform): boolean {
  return isComplete(binding) && (platform === "mac" ? MAC_RESERVED : RESERVED).has(acceleratorOf(binding));
}

// A stored override: known modifiers (each once, in their order) and a key of the alphabet. The
// shortcuts take only a whole binding; the editor also shows one still being made (`unfinished`:
// no key yet, or no modifier), so the user sees what is missing.
export function readOverride(value: unknown, { unfinished = false } = {}): Binding | null {
  if (!value || typeof value !== "object") return null;
  const { modifiers, key } = value as { modifiers?: unknown; key?: unknown };
  if (!Array.isArray(modifiers) || typeof key !== "string") return null;
  if (!modifiers.every((m): m is Modifier => MODIFIERS.includes(m as Modifier))) return null;
  if (!(unfinished && key === "") && !isBindingKey(key)) return null;
  const binding: Binding = { modifiers: MODIFIERS.filter((m) => modifiers.includes(m)), key };
  return unfinished || isComplete(binding) ? binding : null;
}

// The defaults with the user's overrides; an override it cannot read is ignored.
export function effectiveBindings(overrides: Record<string, unknown> | null | undefined, platform: Platform, options: { unfinished?: boolean } = {}): Bindings {
  const out = defaultBindings(platform);
  for (const id of ACTION_IDS) {
    const override = readOverride(overrides?.[id], options);
    if (override) out[id] = override;
  }
  return out;
}

export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  repeat?: boolean;
}

export function normaliseKey(key: string): string {
  if (key === " ") return "Space";
  return [...key].length === 1 ? key.toUpperCase() : key;
}

export function matches(binding: Binding, press: KeyPress): boolean {
  const has = (m: Modifier) => binding.modifiers.includes(m);
  if (normaliseKey(press.key) !== binding.key) return false;
  if (has("meta")) {
    if (!press.metaKey && !press.ctrlKey) return false;
  } else if (!has("ctrl") && (press.metaKey || press.ctrlKey)) {
    return false;
  }
  if (has("ctrl") && !press.ctrlKey) return false;
  return press.shiftKey === has("shift") && press.altKey === has("alt");
}

// The in-app action a key press runs: the first in table order whose binding matches; none for an
// auto-repeat, so a held key runs its action once.
export function inAppActionFor(press: KeyPress, bindings: Bindings): ActionId | null {
  if (press.repeat) return null;
  for (const a of KEY_ACTIONS) {
    if (a.scope === "in-app" && matches(bindings[a.id], press)) return a.id;
  }
  return null;
}
