// The active organization and project guard, and the switch between them.

import type { QueryClient } from "@tanstack/react-query";
import { shell } from "../shell";
import { send as sendEvent } from "../shell/events";
import { fetchProjects, useMe, type Me, type NamedRef } from "./account";
import { captureError } from "../lib/reporting";
import { useGatedQuery } from "./gatedQuery";
import { projectIntegrationsQuery } from "./integrations";
import { permissionsQuery, type Permissions } from "./permissionsQuery";
import { scheduleQuery } from "./settings";
import { orgMembersQuery, projectMembersQuery } from "./workspace";
import { platformClient } from "./clients";
import { keys } from "./keys";
import { invalidateKey } from "./query";

export const NO_SCOPE_MESSAGE = "No active org/project";

export type { Permissions } from "./permissionsQuery";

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
  // The rights are asked for only when the profile names a project but no organization.
  const permissions = useGatedQuery(permissionsQuery(), enabled && needsPermissions(me.data));
  return withReady(resolveScope(me.data, permissions.data));
}

const needsPermissions = (me: Me | undefined) => !!me && !me.config?.lastOrg?.name && !!me.config?.lastProject?.name;

// The same outside React, read from a query cache.
export const readScope = (queries: QueryClient): Scope =>
  withReady(resolveScope(queries.getQueryData<Me>(keys.me()), queries.getQueryData<Permissions>(keys.permissions())));

// Mutations that need the scope fail at once while it is not known; queries are disabled instead.
export function requireScope(scope: { orgName: string; projectName: string }, message = NO_SCOPE_MESSAGE): { orgName: string; projectName: string } {
  if (!scope.orgName || !scope.projectName) throw new Error(message);
  return scope;
}

// The one way the active organization and project change: the switches, the bootstrap's
// workspace fix and onboarding's new workspace all come here. The records go in whole (an
// organization's time zone, a project's pipeline settings), into the profile's whole `config`
// (regional formats and the rest stay, since the cloud may replace the member), shown at once and
// put back if the cloud refuses. Then the new scope's lists are loaded ahead and the hud is told.
// `project` null keeps the profile's last project. `written` runs once the write has gone through,
// before anything is loaded ahead. `base` is the profile as its caller just read it, to build on
// in place of the cached one.
export async function writeScope(
  queries: QueryClient,
  org: NamedRef,
  project: NamedRef | null,
  options: { written?: () => void; base?: Me | null } = {},
): Promise<void> {
  const cached = queries.getQueryData<Me>(keys.me());
  const before = options.base ?? cached;
  const config = { ...(before?.config ?? {}), lastOrg: org, ...(project ? { lastProject: project } : {}) };
  await queries.cancelQueries({ queryKey: keys.me() });
  if (cached) queries.setQueryData<Me>(keys.me(), { ...cached, config });
  try {
    await platformClient.unwrap(platformClient.put({ url: "/v1/me", body: { config } }));
  } catch (error) {
    if (cached) queries.setQueryData<Me>(keys.me(), cached);
    throw error;
  }
  // From here on the scope has changed: what follows must not turn it into a failure.
  options.written?.();
  const projectName = project?.name ?? before?.config?.lastProject?.name ?? null;
  const orgChanged = before?.config?.lastOrg?.name !== org.name;
  const projectChanged = before?.config?.lastProject?.name !== projectName;
  prefetchScope(queries, org.name, projectName, orgChanged);
  if (orgChanged) void invalidateKey(queries, keys.roles(org.name, "org"));
  if (projectChanged || orgChanged) void invalidateKey(queries, keys.roles(org.name, "project"));
  void invalidateKey(queries, keys.me());
  try {
    await sendEvent(shell(), "hud:org-project-changed", { orgName: org.name, projectName });
  } catch (error) {
    captureError(error, { source: "scope" }, { message: "[scope] hud:org-project-changed could not be sent" });
  }
}

// A failure here is the screens' to show when they ask again.
function prefetchScope(queries: QueryClient, orgName: string, projectName: string | null, orgChanged: boolean): void {
  const quiet = (p: Promise<unknown>) => void p.catch(() => undefined);
  if (orgChanged) quiet(queries.prefetchQuery(orgMembersQuery(orgName)));
  if (!projectName) return;
  quiet(queries.prefetchQuery(projectMembersQuery(orgName, projectName)));
  quiet(queries.prefetchQuery(projectIntegrationsQuery(orgName, projectName)));
  quiet(queries.prefetchQuery(scheduleQuery(orgName, projectName)));
  quiet(
    queries.prefetchQuery({
      queryKey: keys.configuration(orgName, projectName),
      queryFn: ({ signal }) => platformClient.unwrap(platformClient.get({ url: "/v1/{orgName}/projects/{projectName}/configuration", path: { orgName, projectName }, signal })),
    }),
  );
}

// An organization's company web site: its own, else the first one its onboarding answers name.
export function companyWebsite(org: Record<string, unknown>): string | null {
  if (typeof org.website === "string" && org.website.trim()) return org.website.trim();
  const details = org.onboardingDetails;
  if (details === null || typeof details !== "object") return null;
  for (const k of ["company_website", "companyWebsite", "website", "websiteUrl"]) {
    const v = (details as Record<string, unknown>)[k];
    if (typeof v === "string" && v.trim()) return v.trim();
  }
  return null;
}

// An organization becomes the active one with its first project, when it has one.
export async function selectOrganization(queries: QueryClient, org: NamedRef, options: { written?: (firstProject: NamedRef | null) => void } = {}): Promise<void> {
  const first = (await fetchProjects(org.name))[0] ?? null;
  await writeScope(queries, org, first, { written: () => options.written?.(first) });
}

// The organization switch the user asks for: its first project comes along. A caller that asks is
// told when a brand crawl of the organization's web site starts; the crawl itself runs in the
// background, as soon as the profile names the new scope, ahead of the lists loaded for it.
export async function switchOrganization(queries: QueryClient, org: NamedRef, options: { onCrawlStarted?: () => void } = {}): Promise<void> {
  const site = companyWebsite(org);
  await selectOrganization(queries, org, {
    written: (first) => {
      if (!site || !first) return;
      options.onCrawlStarted?.();
      void platformClient
        .unwrap(platformClient.put({ url: "/v1/{orgName}/projects/{projectName}/brand-knowledge/page", path: { orgName: org.name, projectName: first.name }, body: { urls: [site] } }))
        .catch((error: unknown) => captureError(error, { source: "org-switch" }, { message: "[org-switch] background crawl failed" }));
    },
  });
}

export async function switchProject(queries: QueryClient, project: NamedRef): Promise<void> {
  const org = queries.getQueryData<Me>(keys.me())?.config?.lastOrg;
  if (!org?.name) throw new Error(NO_SCOPE_MESSAGE);
  await writeScope(queries, org, project);
}
