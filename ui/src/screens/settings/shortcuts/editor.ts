// What the shortcut editor shows: the binding as stored (an unfinished one too, so the user sees
// what is missing), the message under a row, and the modifier names of the platform.

import {
  conflictsWith,
  effectiveBindings,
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

// The bindings as stored, an unfinished one too.
export const editorBindings = (overrides: Record<string, unknown> | null | undefined, platform: Platform): Bindings =>
  effectiveBindings(overrides, platform, { unfinished: true });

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
