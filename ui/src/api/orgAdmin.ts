// The organization's people: roles by scope, invitations, and the member changes.

import { queryOptions } from "@tanstack/react-query";
import { listFrom } from "./account";
import { cloudRecords } from "./cloudList";
import { platformClient } from "./clients";
import { useGatedQuery } from "./gatedQuery";
import { keys, type RoleScope } from "./keys";
import { familyOptions } from "./query";

const unwrap = platformClient.unwrap;

export interface Role {
  id: string;
  name: string;
}
export interface Invite {
  id: string;
  email: string;
  roleId: string;
  status: string;
}
export interface InviteForm {
  email: string;
  roleId: string;
  projectInvites: { projectId: number; roleId: string }[];
}


// Roles come bare or as {roles}.
export function rolesFrom(data: unknown): Role[] {
  return cloudRecords(data, ["roles"]).map((r) => ({ id: String(r.id ?? ""), name: typeof r.name === "string" ? r.name : "" }));
}

export const rolesQuery = (orgName: string, scope: RoleScope) =>
  queryOptions({
    queryKey: keys.roles(orgName, scope),
    queryFn: async ({ signal }) => rolesFrom(await unwrap(platformClient.get({ url: "/v1/{orgName}/roles", path: { orgName }, query: { scope }, signal }))),
  });

export const invitesQuery = (orgName: string) =>
  queryOptions({
    queryKey: keys.orgInvites(orgName),
    queryFn: async ({ signal }) =>
      listFrom<Record<string, unknown>>(await unwrap(platformClient.get({ url: "/v1/{orgName}/invites", path: { orgName }, signal })))
        .filter((i) => i.status === "pending")
        .map((i) => ({ id: String(i.id), email: String(i.email ?? ""), roleId: String(i.roleId ?? ""), status: "pending" })) as Invite[],
    ...familyOptions.account,
  });

export function useRoles(orgName: string, scope: RoleScope) {
  return useGatedQuery(rolesQuery(orgName, scope), orgName !== "");
}
export function useInvites(orgName: string) {
  return useGatedQuery(invitesQuery(orgName), orgName !== "");
}

export const removeOrgMember = (orgName: string, personId: string) =>
  unwrap(platformClient.delete({ url: "/v1/{orgName}/members/{personId}", path: { orgName, personId } }));
export const sendInvite = (orgName: string, form: InviteForm) => unwrap(platformClient.post({ url: "/v1/{orgName}/invites", path: { orgName }, body: form }));
export const revokeInvite = (orgName: string, inviteId: string) =>
  unwrap(platformClient.delete({ url: "/v1/{orgName}/invites/{inviteId}", path: { orgName, inviteId } }));
