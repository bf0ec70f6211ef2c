import type { WindowLabel } from "../shell";

export const ROLES: readonly WindowLabel[] = ["main", "hud", "pill", "notification"];

const asRole = (value: string | null | undefined): WindowLabel | undefined => ROLES.find((r) => r === value);

// Inside the program the window's label decides, and a label that is no role gets nothing. Outside
// it (no label) the `window` query parameter decides, else "main".
export function roleOf(label: string, search: string): WindowLabel | null {
  if (label) return asRole(label) ?? null;
  return asRole(new URLSearchParams(search).get("window")) ?? "main";
}
