// The active organization and project guard, and the switch between them.

import type { QueryClient } from "@tanstack/react-query";
import { shell } from "../shell";
import { send as sendEvent } from "../shell/events";
import { fetchProjects, useMe, type Me, type NamedRef } from "./account";
import { captureError } from "../lib/reporting";
import { allIntegrationsQuery } from "./integrations";
import { scheduleQuery } from "./settings";
import { orgMembersQuery, projectMembersQuery } from "./workspace";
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

// Writes the new scope into the profile's whole `config` (what else it holds, regional formats and
// stages among them, stays), shows it at once, loads the new scope's lists ahead, and tells the hud
// window. `project` null keeps the profile's last project as it is. `written` runs once the write
// has gone through, before anything is loaded ahead.
export async function switchScope(queries: QueryClient, org: NamedRef, project: NamedRef | null, written?: () => void): Promise<void> {
  const before = queries.getQueryData<Me>(keys.me());
  const config = { ...(before?.config ?? {}), lastOrg: org, ...(project ? { lastProject: project } : {}) };
  await queries.cancelQueries({ queryKey: keys.me() });
  if (before) queries.setQueryData<Me>(keys.me(), { ...before, config });
  try {
    await platformClient.unwrap(platformClient.put({ url: "/v1/me", body: { config } }));
  } catch (error) {
    if (before) queries.setQueryData<Me>(keys.me(), before);
    throw error;
  }
  written?.();
  const projectName = project?.name ?? before?.config?.lastProject?.name ?? null;
  const orgChanged = before?.config?.lastOrg?.name !== org.name;
  const projectChanged = before?.config?.lastProject?.name !== projectName;
  prefetchScope(queries, org.name, projectName, orgChanged);
  if (orgChanged) void invalidateKey(queries, keys.roles(org.name, "org"));
  if (projectChanged || orgChanged) void invalidateKey(queries, keys.roles(org.name, "project"));
  void invalidateKey(queries, keys.me());
  await sendEvent(shell(), "hud:org-project-changed", { orgName: org.name, projectName });
}

// A failure here is the screens' to show when they ask again.
function prefetchScope(queries: QueryClient, orgName: string, projectName: string | null, orgChanged: boolean): void {
  const quiet = (p: Promise<unknown>) => void p.catch(() => undefined);
  if (orgChanged) quiet(queries.prefetchQuery(orgMembersQuery(orgName)));
  if (!projectName) return;
  quiet(queries.prefetchQuery(projectMembersQuery(orgName, projectName)));
  quiet(queries.prefetchQuery(allIntegrationsQuery()));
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

const refOf = (r: { name: string; id?: string | number; title?: string }): NamedRef => ({ name: r.name, ...(r.id !== undefined ? { id: r.id } : {}), ...(r.title ? { title: r.title } : {}) });

// The organization switch: its first project comes along. A caller that asks is told when a brand
// crawl of the organization's web site starts; the crawl itself runs in the background.
export async function switchOrganization(
  queries: QueryClient,
  org: { name: string; id?: string | number; title?: string; [k: string]: unknown },
  options: { onCrawlStarted?: () => void } = {},
): Promise<void> {
  const projects = await fetchProjects(org.name);
  const first = projects[0];
  const site = companyWebsite(org);
  // The crawl starts as soon as the profile names the new scope, ahead of the lists loaded for it.
  const crawl = () => {
    if (!site || !first) return;
    options.onCrawlStarted?.();
    void platformClient
      .unwrap(platformClient.put({ url: "/v1/{orgName}/projects/{projectName}/brand-knowledge/page", path: { orgName: org.name, projectName: first.name }, body: { urls: [site] } }))
      .catch((error: unknown) => captureError(error, { source: "org-switch" }, { message: "[org-switch] background crawl failed" }));
  };
  await switchScope(queries, refOf(org), first ? refOf(first) : null, crawl);
}

export async function switchProject(queries: QueryClient, project: { name: string; id?: string | number; title?: string }): Promise<void> {
  const org = queries.getQueryData<Me>(keys.me())?.config?.lastOrg;
  if (!org?.name) throw new Error(NO_SCOPE_MESSAGE);
  await switchScope(queries, org, refOf(project));
}
