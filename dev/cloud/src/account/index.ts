// The account's own paths (identity, people, project record, knowledge) ahead of the older routes.

import type { TokenCheck } from "../auth.js";
import type { World } from "../world.js";
import { identityRoute, type Answer } from "./identity.js";
import { workspaceRoute } from "./workspace.js";

export { identityControl } from "./identity.js";
export { seedAccount } from "./workspace.js";

export interface AccountServer {
  tokens: TokenCheck;
  fixedTokens: Map<string, string>;
  forget(user: string): void;
  log(line: string): void;
}

export function accountRoute(server: AccountServer, world: World, user: string, token: string | null, method: string, pathname: string, body: unknown, query: URLSearchParams): Answer | null {
  const parts = pathname.split("/").filter(Boolean).map(decodeURIComponent);
  if (parts[0] !== "v1") return null;
  const rest = parts.slice(1);
  const tokensOf = (u: string) => [...server.fixedTokens, ...server.tokens.added].filter(([, owner]) => owner === u).map(([t]) => t);
  return (
    identityRoute({ world, user, token, revoke: (t) => void server.tokens.revoked.add(t), tokensOf, forget: server.forget, log: server.log }, method, rest, body) ??
    workspaceRoute(world, method, rest, body, query)
  );
}
