// Organization roles: their ranks (lower is stronger), whose role the user holds, and who may
// change whom.

import type { Member } from "../../../api/workspace";

export const ROLE_RANKS: Readonly<Record<string, number>> = {
  superadmin: 0,
  owner: 1,
  admin: 2,
  billing_admin: 3,
  member: 4,
  viewer: 5,
  read_only: 5,
  inbox_manager: 6,
  na: 7,
};

// "preset:org:owner" reads as owner.
export const roleName = (roleId: string | null | undefined): string => {
  const last = (roleId ?? "").split(":").pop() ?? "";
  return last in ROLE_RANKS ? last : "na";
};
export const roleRank = (roleId: string | null | undefined): number => ROLE_RANKS[roleName(roleId)]!;

export type RoleBadge = "owner" | "admin" | "member";
export function roleBadge(roleId: string | null | undefined): RoleBadge {
  const r = roleName(roleId);
  if (r === "owner" || r === "superadmin") return "owner";
  if (r === "admin" || r === "billing_admin") return "admin";
  return "member";
}

export interface Self {
  personId?: string;
  emailId?: string;
}
export interface OrgRoleEntry {
  orgName?: string | null;
  roleId?: string | null;
}

const sameEmail = (a: string | undefined, b: string | undefined) => !!a && !!b && a.toLowerCase() === b.toLowerCase();
export const isSelf = (m: Pick<Member, "personId" | "emailId">, me: Self) => (!!me.personId && m.personId === me.personId) || sameEmail(m.emailId, me.emailId);

// The member entry that is the user, else the rights entry of the active organization (or the only
// one there is), from the permission answer before the profile's.
export function userOrgRole(
  members: readonly Member[] | undefined,
  me: Self,
  orgName: string,
  ...entryLists: (readonly OrgRoleEntry[] | undefined)[]
): string | null {
  const mine = members?.find((m) => isSelf(m, me));
  if (mine?.orgRole) return mine.orgRole;
  const want = orgName.trim().toLowerCase();
  for (const entries of entryLists) {
    if (!entries?.length) continue;
    const entry = entries.find((e) => (e.orgName ?? "").trim().toLowerCase() === want) ?? (entries.length === 1 ? entries[0] : undefined);
    if (entry?.roleId) return entry.roleId;
  }
  return null;
}

export function canManageMember(member: Pick<Member, "personId" | "emailId" | "orgRole">, me: Self, userRole: string | null): boolean {
  if (userRole === null) return false;
  const target = roleName(member.orgRole);
  if (target === "owner" || target === "superadmin" || isSelf(member, me)) return false;
  const mine = roleRank(userRole);
  return mine <= 2 && roleRank(member.orgRole) > mine;
}

export const canRevokeInvite = (inviteRoleId: string | null | undefined, userRole: string | null) =>
  userRole !== null && roleRank(userRole) <= 2 && roleRank(inviteRoleId) > roleRank(userRole);

export interface RoleOption {
  id: string;
  name: string;
}

// By its id, else (a custom id) by its name.
const optionRank = (r: RoleOption) => (roleName(r.id) !== "na" ? roleRank(r.id) : roleRank(r.name.toLowerCase().replace(/\s+/g, "_")));

// Named roles, trimmed and sorted by name; with the user's role known, none stronger than it.
export function inviteRoles(roles: readonly { id?: unknown; name?: unknown }[], userRole: string | null, collator: Intl.Collator): RoleOption[] {
  const named = roles
    .filter((r) => typeof r.name === "string" && r.name.trim() !== "" && r.id !== undefined && r.id !== null)
    .map((r) => ({ id: String(r.id), name: (r.name as string).trim() }))
    .sort((a, b) => collator.compare(a.name, b.name));
  if (userRole === null) return named;
  const mine = roleRank(userRole);
  return named.filter((r) => optionRank(r) >= mine);
}

export const defaultRole = (roles: readonly RoleOption[]): string => (roles.find((r) => r.name.toLowerCase() === "member") ?? roles[0])?.id ?? "";

// Kept per cached list and collator: opening the tab again does not sort thousands of members again.
const sorted = new WeakMap<readonly Member[], WeakMap<Intl.Collator, Member[]>>();

export function sortMembers(members: readonly Member[], collator: Intl.Collator): Member[] {
  const known = sorted.get(members)?.get(collator);
  if (known) return known;
  // Ranks and names read once each rather than in every comparison.
  const keyed = members.map((m) => ({ m, rank: roleRank(m.orgRole), name: m.name || m.emailId }));
  keyed.sort((a, b) => a.rank - b.rank || collator.compare(a.name, b.name));
  const out = keyed.map((k) => k.m);
  if (!sorted.has(members)) sorted.set(members, new WeakMap());
  sorted.get(members)!.set(collator, out);
  return out;
}

// The organization role that stands for the member's: the one whose last segment is the member's.
export const memberRoleId = (member: Pick<Member, "orgRole">, roles: readonly RoleOption[]): string | undefined =>
  roles.find((r) => r.id.split(":").pop() === (member.orgRole ?? "").split(":").pop())?.id;
