// Device entries from the native lists, the entry a daemon setting selects, and how the permission
// answers read.

export type DeviceKind = "audioinput" | "audiooutput";

export interface DeviceEntry {
  id: string;
  label: string;
  settingValue: string;
  isDefault: boolean;
  kind: DeviceKind;
}

// The native side lists the system default first; blank names are dropped, equal names stay two.
export function deviceEntries(names: unknown, kind: DeviceKind): DeviceEntry[] {
  const list = Array.isArray(names) ? names.filter((n): n is string => typeof n === "string" && n.trim() !== "") : [];
  return list.map((name, i) => ({ id: name, label: name, settingValue: name, isDefault: i === 0, kind }));
}

// The index of the entry the setting names (by id, setting value or label), else of the default,
// else none. Two devices may carry one name: the one the user picked (`chosen`) stays shown while
// the setting still names it.
export function selectedIndex(entries: readonly DeviceEntry[], setting: unknown, chosen: number | null = null): number {
  const wanted = typeof setting === "string" ? setting.trim() : "";
  const names = (e: DeviceEntry | undefined) => !!e && (e.id === wanted || e.settingValue === wanted || e.label === wanted);
  if (wanted !== "") {
    if (chosen !== null && names(entries[chosen])) return chosen;
    const i = entries.findIndex(names);
    if (i >= 0) return i;
  }
  const d = entries.findIndex((e) => e.isDefault);
  return d >= 0 ? d : -1;
}

export type MicrophoneState = "granted" | "denied" | "prompt";
export type GrantState = "granted" | "denied" | "unknown";
export type SystemAudioState = "confirmed" | "not_determined" | "denied" | "unknown";

export const microphoneState = (code: unknown): MicrophoneState => (code === 1 ? "granted" : code === -1 ? "denied" : "prompt");
export const grantState = (code: unknown): GrantState => (code === 1 ? "granted" : code === -1 ? "denied" : "unknown");
export const systemAudioState = (code: unknown): SystemAudioState => (code === 1 ? "confirmed" : code === 0 ? "not_determined" : "denied");

