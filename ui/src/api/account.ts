// The signed-in user's profile, organizations and projects, the profile update, and the active
// organization and project read from the profile.

import { queryOptions, useMutation, useQueryClient } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { cloudList } from "./cloudList";
import { keys, mutationKeys } from "./keys";
import { familyOptions, invalidateKey } from "./query";
import { useGatedQuery } from "./gatedQuery";
import { readMe } from "./profileRecord";

// An organization or project record as the profile keeps it: whole, with whatever else the cloud
// gave it (a time zone, pipeline settings).
export interface NamedRef {
  name: string;
  id?: string | number;
  title?: string;
  [k: string]: unknown;
}

export interface Me {
  personId?: string;
  emailId?: string;
  name?: string | null;
  picture?: string | null;
  isOnBoarded?: boolean;
  config?: { lastOrg?: NamedRef | null; lastProject?: NamedRef | null; [k: string]: unknown };
  [k: string]: unknown;
}

export interface Organization {
  id: string | number;
  name: string;
  title?: string;
  [k: string]: unknown;
}

export interface Project {
  id: string | number;
  name: string;
  title?: string;
  [k: string]: unknown;
}

// A cloud list answer as entries of one kind; the reading is `cloudList`'s.
export const listFrom = <T>(data: unknown): T[] => cloudList(data) as T[];

const unwrap = platformClient.unwrap;

export const fetchMe = async (signal?: AbortSignal) => readMe(await unwrap(platformClient.get({ url: "/v1/me", signal })));
export const fetchOrganizations = async (signal?: AbortSignal) =>
  listFrom<Organization>(await unwrap(platformClient.get({ url: "/v1/organizations", signal })));
export const fetchProjects = async (orgName: string, signal?: AbortSignal) =>
  listFrom<Project>(await unwrap(platformClient.get({ url: "/v1/{orgName}/projects", path: { orgName }, signal })));

// Key, fetch and family settings in one. These three are token-gated: their hooks below run them
// through `useGatedQuery`, only while the page holds a cloud token.
export const meQuery = () => queryOptions({ queryKey: keys.me(), queryFn: ({ signal }) => fetchMe(signal), ...familyOptions.profile });
export const organizationsQuery = () =>
  queryOptions({ queryKey: keys.organizations(), queryFn: ({ signal }) => fetchOrganizations(signal), ...familyOptions.organizations });
export const projectsQuery = (orgName: string) =>
  queryOptions({ queryKey: keys.projects(orgName), queryFn: ({ signal }) => fetchProjects(orgName, signal) });

// `enabled` false holds the query back while its reader has no use for the profile.
export function useMe({ enabled = true }: { enabled?: boolean } = {}) {
  return useGatedQuery(meQuery(), enabled);
}

export function useOrganizations() {
  return useGatedQuery(organizationsQuery());
}

export function useProjects(orgName: string) {
  return useGatedQuery(projectsQuery(orgName), orgName !== "");
}

// A partial profile change, shown at once and put back if the cloud refuses it.
export function useUpdateMe() {
  const client = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.updateMe,
    mutationFn: (patch: Partial<Me>) => unwrap<Me>(platformClient.put({ url: "/v1/me", body: patch })),
    onMutate: async (patch) => {
      await client.cancelQueries({ queryKey: keys.me() });
      const before = client.getQueryData<Me>(keys.me());
      if (before) client.setQueryData<Me>(keys.me(), mergeProfile(before, patch));
      return { before };
    },
    onError: (_e, _patch, context) => {
      if (context?.before) client.setQueryData(keys.me(), context.before);
    },
    onSettled: () => invalidateKey(client, keys.me()),
  });
}

export function mergeProfile(me: Me, patch: Partial<Me>): Me {
  return { ...me, ...patch, config: patch.config ? { ...me.config, ...patch.config } : me.config };
}

// An organization is the one a reference names by its id when the reference carries one, else by
// its name; ids are compared as text, since the cloud sends them as numbers or strings.
export function sameOrg(ref: { id?: unknown; name?: unknown } | null | undefined, org: { id?: unknown; name?: unknown }): boolean {
  if (!ref) return false;
  const id = ref.id;
  if (id !== undefined && id !== null && String(id) !== "") return String(id) === String(org.id);
  return typeof ref.name === "string" && ref.name !== "" && ref.name === org.name;
}

// What the workspace confirmation changes, if anything: the first organization (its first project
// comes along) when the last one is not the user's; else, once its projects are known, its first
// project when the last one is not among them. A user not yet onboarded keeps the scope: the
// onboarding redirect reads a stale organization as no workspace and sends that user to create one.
export type WorkspaceFix = { kind: "organization"; org: Organization } | { kind: "project"; org: Organization; project: Project };

export function workspaceFix(me: Me, organizations: Organization[], projects: Project[] | undefined): WorkspaceFix | null {
  if (me.isOnBoarded !== true || organizations.length === 0) return null;
  const org = organizations.find((o) => sameOrg(me.config?.lastOrg, o));
  if (!org) return { kind: "organization", org: organizations[0]! };
  if (!projects || projects.length === 0) return null;
  if (projects.some((p) => p.name === me.config?.lastProject?.name)) return null;
  return { kind: "project", org, project: projects[0]! };
}

export const orgConfirmed = (me: Me | undefined, organizations: Organization[] | undefined) =>
  !!me && !!organizations && organizations.some((o) => sameOrg(me.config?.lastOrg, o));

// What the onboarding redirect reads from the profile and the organization list.
export function onboardingFacts(me: Me, organizations: Organization[]): { onboarded: boolean; hasWorkspace: boolean; hasOrganizations: boolean } {
  const lastOrg = me.config?.lastOrg as (NamedRef & { id?: unknown }) | null | undefined;
  const lastProject = me.config?.lastProject as (NamedRef & { orgId?: unknown }) | null | undefined;
  const present = (v: unknown) => v !== undefined && v !== null && String(v) !== "";
  const orgId = lastOrg?.id;
  // A last organization the user no longer belongs to is no workspace.
  const stale = present(orgId) && organizations.length > 0 && !organizations.some((o) => String(o.id) === String(orgId));
  const hasWorkspace = (present(orgId) || present(lastProject?.orgId)) && !stale;
  return { onboarded: me.isOnBoarded === true, hasWorkspace, hasOrganizations: organizations.length > 0 };
}
