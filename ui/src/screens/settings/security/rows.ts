// What the security lists show of their records.

import type { AuthSession, MfaEnrollment, Passkey } from "../../../api/security";
import { formatDate, parseDate, regional } from "../../../lib/format";

export const DEVICES = ["ios", "android", "mac", "windows", "security-key", "other"] as const;
export type PasskeyDevice = (typeof DEVICES)[number];

export const deviceOf = (p: Pick<Passkey, "device">): PasskeyDevice =>
  (DEVICES as readonly string[]).includes(p.device ?? "") ? (p.device as PasskeyDevice) : "other";

export const verifiedEnrollment = (list: readonly MfaEnrollment[] | undefined): MfaEnrollment | undefined => list?.find((e) => e.verified === true);

const usable = (value: string | null | undefined): Date | null => {
  const d = value ? parseDate(value) : null;
  return d && !Number.isNaN(d.getTime()) ? d : null;
};

// "Jan 5, 2026" in the regional formats; null when there is no usable date.
export function lastUsedDate(p: Pick<Passkey, "lastUsedAt">): string | null {
  const d = usable(p.lastUsedAt);
  return d ? formatDate(d, { month: "short", day: "numeric", year: "numeric" }) : null;
}

export function lastActive(s: Pick<AuthSession, "lastActiveAt">): string | null {
  const d = usable(s.lastActiveAt);
  if (!d) return null;
  return `${formatDate(d, { month: "short", day: "numeric", year: "numeric" })}, ${formatDate(d, { hour: "numeric", minute: "2-digit", hour12: regional().timeFormat !== "24h" })}`;
}

// The current session first; the others as the cloud listed them.
export const orderSessions = (list: readonly AuthSession[]): AuthSession[] => [...list.filter((s) => s.current), ...list.filter((s) => !s.current)];

// Digits only, at most six: typed or pasted.
export const codeDigits = (text: string): string => text.replace(/\D/g, "").slice(0, 6);

// What a box that held `old` now brings in. A key typed beside the digit already there (the caret
// before or after it) leaves both in the box, and only the new one counts; anything else, a whole
// code from autofill among it, replaced the box's text and counts whole, its own copies of the
// old digit included.
export const enteredInBox = (value: string, old: string): string => {
  if (old === "" || value.length !== 2) return value;
  if (value.startsWith(old)) return value.slice(1);
  if (value.endsWith(old)) return value.slice(0, 1);
  return value;
};
