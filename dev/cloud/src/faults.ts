// Scripted failures for tests. A rule matches by method, path (exact, or a prefix ending in "*")
// and user or token; it answers in its own way a number of times, or until cleared.

export interface FaultRule {
  method?: string;
  path?: string;
  user?: string;
  token?: string;
  // "status": that status with `body` (none for an empty answer); "errors": a status with an
  // error list; "hang": no answer at all; "reset": the connection is cut.
  kind: "status" | "errors" | "hang" | "reset";
  status?: number;
  body?: unknown;
  messages?: string[];
  times?: number;
}

export class Faults {
  private rules: FaultRule[] = [];

  add(rule: FaultRule): void {
    if (!["status", "errors", "hang", "reset"].includes(rule.kind)) throw new Error(`unknown fault kind ${String(rule.kind)}`);
    this.rules.push({ ...rule });
  }

  clear(user?: string): void {
    this.rules = user ? this.rules.filter((r) => r.user !== user) : [];
  }

  take(method: string, path: string, user: string | null, token: string | null): FaultRule | null {
    const i = this.rules.findIndex(
      (r) =>
        (!r.method || r.method.toUpperCase() === method) &&
        (!r.path || (r.path.endsWith("*") ? path.startsWith(r.path.slice(0, -1)) : path === r.path)) &&
        (!r.user || r.user === user) &&
        (!r.token || r.token === token),
    );
    if (i === -1) return null;
    const rule = this.rules[i]!;
    if (rule.times !== undefined && --rule.times <= 0) this.rules.splice(i, 1);
    return rule;
  }
}
