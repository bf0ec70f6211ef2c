// What the shortcut editor shows: the binding as stored (an unfinished one too, so the user sees
// what is missing), the message under a row, and the modifier names of the platform.

import {
  ACTION_IDS,
  conflictsWith,
  defaultBindings,
  isBindingKey,
  isComplete,
  isReserved,
  MODIFIERS,
  type ActionId,
  type Binding,
  type Bindings,
  type Modifier,
  type Platform,
} from "../../../features/desktop/keyBindings";
import type { TextKey } from "../../../i18n";

// A stored override as the editor shows it: known modifiers and a key of the alphabet or none.
export function editorOverride(value: unknown): Binding | null {
  if (!value || typeof value !== "object") return null;
  const { modifiers, key } = value as { modifiers?: unknown; key?: unknown };
  if (!Array.isArray(modifiers) || typeof key !== "string") return null;
  if (!modifiers.every((m) => MODIFIERS.includes(m as Modifier))) return null;
  if (key !== "" && !isBindingKey(key)) return null;
  return { modifiers: MODIFIERS.filter((m) => modifiers.includes(m)), key };
}

export function editorBindings(overrides: Record<string, unknown> | null | undefined, platform: Platform): Bindings {
  const out = defaultBindings(platform);
  for (const id of ACTION_IDS) {
    const override = editorOverride(overrides?.[id]);
    if (override) out[id] = override;
  }
  return out;
}

// One message at most, in this order: unfinished, in conflict, reserved by the system.
export function bindingMessage(id: ActionId, bindings: Bindings, platform: Platform): TextKey | null {
  const binding = bindings[id];
  if (!isComplete(binding)) return "settings.shortcuts.needsModifier";
  if (conflictsWith(id, binding, bindings).length > 0) return "settings.shortcuts.conflict";
  if (isReserved(binding, platform)) return platform === "mac" ? "settings.shortcuts.reservedMac" : "settings.shortcuts.reservedWindows";
  return null;
}

export function toggled(binding: Binding, modifier: Modifier): Binding {
  const has = binding.modifiers.includes(modifier);
  return { key: binding.key, modifiers: MODIFIERS.filter((m) => (m === modifier ? !has : binding.modifiers.includes(m))) };
}

export const MODIFIER_LABELS: Record<"mac" | "windows", Record<Modifier, TextKey>> = {
  windows: { meta: "settings.shortcuts.win", shift: "settings.shortcuts.shift", alt: "settings.shortcuts.alt", ctrl: "settings.shortcuts.ctrl" },
  mac: { meta: "settings.shortcuts.command", shift: "settings.shortcuts.shift", alt: "settings.shortcuts.option", ctrl: "settings.shortcuts.control" },
};

// Linux reads as Windows here, as it does for the defaults.
export const labelsFor = (platform: Platform) => MODIFIER_LABELS[platform === "mac" ? "mac" : "windows"];
