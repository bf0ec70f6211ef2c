import type { WindowLabel } from "./shell";

const roles: readonly WindowLabel[] = ["main", "hud", "pill", "notification"];

const asRole = (value: string | null | undefined): WindowLabel | undefined =>
  roles.find((r) => r === value);

// A page's role: the window it runs in, else the `window` query parameter, else "main".
export function roleOf(label: string, search: string): WindowLabel {
  return asRole(label) ?? asRole(new URLSearchParams(search).get("window")) ?? "main";
}
