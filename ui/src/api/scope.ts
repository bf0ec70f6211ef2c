// The active organization and project guard, and the switch between them.

import type { QueryClient } from "@tanstack/react-query";
import { shell } from "../shell";
import { send as sendEvent } from "../shell/events";
import { mergeProfile, useMe, type Me, type NamedRef } from "./account";
import { platformClient } from "./clients";
import { keys } from "./keys";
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

export interface Scope {
  orgName: string;
  orgTitle: string;
  projectName: string;
  // Both names known: the scoped queries may run.
  ready: boolean;
}

const withReady = (s: { orgName: string; orgTitle: string; projectName: string }): Scope => ({ ...s, ready: s.orgName !== "" && s.projectName !== "" });

// The active organization and project of the page, from the cached profile: the one way a
// component learns its scope. `enabled` false holds the profile's request back meanwhile.
export function useScope({ enabled = true }: { enabled?: boolean } = {}): Scope {
  const me = useMe({ enabled });
  return withReady(resolveScope(me.data));
}

// The same outside React, read from a query cache.
export const readScope = (queries: QueryClient): Scope => withReady(resolveScope(queries.getQueryData<Me>(keys.me())));

// Mutations that need the scope fail at once while it is not known; queries are disabled instead.
export function requireScope(scope: { orgName: string; projectName: string }): { orgName: string; projectName: string } {
  if (!scope.orgName || !scope.projectName) throw new Error(NO_SCOPE_MESSAGE);
  return scope;
}

// Writes the new scope into the profile, shows it at once, and tells the hud window.
export async function switchScope(queries: QueryClient, org: NamedRef, project: NamedRef | null): Promise<void> {
  const before = queries.getQueryData<Me>(keys.me());
  const config = { lastOrg: org, lastProject: project };
  await platformClient.unwrap(platformClient.put({ url: "/v1/me", body: { config } }));
  if (before) queries.setQueryData<Me>(keys.me(), mergeProfile(before, { config }));
  const orgChanged = before?.config?.lastOrg?.name !== org.name;
  const projectChanged = before?.config?.lastProject?.name !== project?.name;
  if (orgChanged) void invalidateKey(queries, keys.roles(org.name, "org"));
  if (projectChanged) void invalidateKey(queries, keys.roles(org.name, "project"));
  void invalidateKey(queries, keys.me());
  await sendEvent(shell(), "hud:org-project-changed", { orgName: org.name, projectName: project?.name ?? null });
}
