// The active organization and project guard, and the switch between them.

import type { QueryClient } from "@tanstack/react-query";
import { shell } from "../shell";
import { meKey, mergeProfile, type Me, type NamedRef } from "./account";
import { platformClient } from "./clients";
import { PLATFORM_BASE_URL } from "./origin";
import { invalidateKey } from "./query";

export const NO_SCOPE_MESSAGE = "No active org/project";

export interface Permissions {
  orgPermissions?: { orgName?: string; roleId?: string }[];
  projectPermissions?: { projectName?: string; orgName?: string; roleId?: string }[];
}

// The organization is the profile's last one, else the one of the permission entry for the last
// project; the project is the last project's name. Either may be empty.
export function resolveScope(me: Me | undefined, permissions?: Permissions): { orgName: string; orgTitle: string; projectName: string } {
  const projectName = me?.config?.lastProject?.name ?? "";
  const org = me?.config?.lastOrg;
  let orgName = org?.name ?? "";
  if (!orgName && projectName) {
    orgName = permissions?.projectPermissions?.find((p) => p.projectName === projectName)?.orgName ?? "";
  }
  return { orgName, orgTitle: org?.title || orgName, projectName };
}

// Mutations that need the scope fail at once while it is not known; queries are disabled instead.
export function requireScope(scope: { orgName: string; projectName: string }): { orgName: string; projectName: string } {
  if (!scope.orgName || !scope.projectName) throw new Error(NO_SCOPE_MESSAGE);
  return scope;
}

const rolesKey = (orgName: string, scope: "org" | "project") => [{ _id: "listRoles", baseUrl: PLATFORM_BASE_URL, path: { orgName }, query: { scope } }];

// Writes the new scope into the profile, shows it at once, and tells the hud window.
export async function switchScope(queries: QueryClient, org: NamedRef, project: NamedRef | null): Promise<void> {
  const before = queries.getQueryData<Me>(meKey);
  const config = { lastOrg: org, lastProject: project };
  const unwrap = platformClient.unwrap!;
  await unwrap(platformClient.put({ url: "/v1/me", body: { config } }));
  if (before) queries.setQueryData<Me>(meKey, mergeProfile(before, { config }));
  const orgChanged = before?.config?.lastOrg?.name !== org.name;
  const projectChanged = before?.config?.lastProject?.name !== project?.name;
  if (orgChanged) void invalidateKey(queries, rolesKey(org.name, "org"));
  if (projectChanged) void invalidateKey(queries, rolesKey(org.name, "project"));
  void invalidateKey(queries, meKey);
  await shell()
    .emitTo("hud", "hud:org-project-changed", { orgName: org.name, projectName: project?.name ?? null })
    .catch(() => undefined);
}
