// Which organizations stand in the way of deleting the account, and what is planned for each.

import type { Member } from "../../../api/workspace";
import { roleName } from "../workspace/roles";

export interface OwnedOrg {
  orgId: string;
  orgName: string;
  orgTitle: string;
}
export type PlannedAction = ({ kind: "transfer"; targetPersonId: string } | { kind: "delete" }) & OwnedOrg;

export interface OrgPermission {
  orgId?: string | number | null;
  id?: string | number | null;
  orgName?: string | null;
  orgTitle?: string | null;
  roleId?: string | null;
}

// An entry without its organization's name takes it from the user's organizations by id: the
// members are read by name, and without one there is nothing to ask for.
export function ownedOrganizations(entries: readonly OrgPermission[] | undefined, organizations: readonly { id?: unknown; name?: unknown; title?: unknown }[] = []): OwnedOrg[] {
  const out: OwnedOrg[] = [];
  for (const e of entries ?? []) {
    const id = e.orgId ?? e.id;
    if (id === undefined || id === null || id === "" || roleName(e.roleId) !== "owner") continue;
    const listed = organizations.find((o) => o.id !== undefined && o.id !== null && String(o.id) === String(id));
    const orgName = e.orgName || (typeof listed?.name === "string" ? listed.name : "");
    const listedTitle = typeof listed?.title === "string" ? listed.title : "";
    out.push({ orgId: String(id), orgName, orgTitle: e.orgTitle || listedTitle || orgName || String(id) });
  }
  return out;
}

export interface Me {
  personId?: string;
  emailId?: string;
}

const isUser = (m: Member, me: Me) =>
  (!!me.personId && m.personId === me.personId) || (!!me.emailId && !!m.emailId && m.emailId.toLowerCase() === me.emailId.toLowerCase());

export type Decision = { kind: "skip" } | { kind: "delete" } | { kind: "choose"; candidates: Member[] };

// Another owner means nothing to do; the user alone means the organization goes with the account;
// otherwise somebody must take it over.
export function decideOrganization(members: readonly Member[], me: Me): Decision {
  const others = members.filter((m) => !isUser(m, me));
  if (others.some((m) => roleName(m.orgRole) === "owner")) return { kind: "skip" };
  if (members.length <= 1) return { kind: "delete" };
  return { kind: "choose", candidates: others };
}

export const plannedDeletionTitles = (plan: readonly PlannedAction[]): string[] => plan.filter((a) => a.kind === "delete").map((a) => a.orgTitle);
