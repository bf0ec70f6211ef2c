// The organization's people and the project's own record: roles by scope, invitations, member
// changes, organization deletion, project deletion and logo, and knowledge sources whose status
// moves from pending through running to active as time passes.

import { newId, type Json, type Org, type World } from "../world.js";
import type { Answer } from "./identity.js";
import { startBrandCrawl } from "../onboarding.js";

const ok = (body: unknown = {}): Answer => ({ status: 200, body });
const bad = (message: string, status = 400): Answer => ({ status, body: { errors: [{ message }] } });
const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

export const ORG_ROLES = [
  { id: "preset:org:owner", name: "Owner" },
  { id: "preset:org:admin", name: "Admin" },
  { id: "preset:org:billing_admin", name: "Billing admin" },
  { id: "preset:org:member", name: "Member" },
  { id: "preset:org:viewer", name: "Viewer" },
];
export const PROJECT_ROLES = [
  { id: "preset:project:owner", name: "Owner" },
  { id: "preset:project:admin", name: "Admin" },
  { id: "preset:project:member", name: "Member" },
  { id: "preset:project:read_only", name: "Read only" },
  { id: "preset:project:inbox_manager", name: "Inbox manager" },
];

// A crawl finds this many pages of a site.
export const CRAWL_PAGES = 12;
// How long a new source waits, then runs, before it is active.
export const PENDING_MS = 1500;
export const RUNNING_MS = 4500;

interface Knowledge {
  id: number;
  name: string;
  type: "page" | "file";
  url?: string;
  group?: string;
  createdAt: number;
}
interface OrgExtra {
  invites: { id: string; email: string; roleId: string; status: string; projectInvites: unknown[] }[];
}
const orgExtras = new WeakMap<Org, OrgExtra>();
const knowledgeOf = new WeakMap<Json, Knowledge[]>();
const extra = (org: Org) => {
  let e = orgExtras.get(org);
  if (!e) orgExtras.set(org, (e = { invites: [] }));
  return e;
};
const knowledge = (project: Json) => {
  let k = knowledgeOf.get(project);
  if (!k) knowledgeOf.set(project, (k = []));
  return k;
};

const statusAt = (k: Knowledge, now: number) => (now - k.createdAt < PENDING_MS ? "pending" : now - k.createdAt < RUNNING_MS ? "running" : "active");

function knowledgeAnswer(project: Json, now = Date.now()): Json {
  const list = knowledge(project).map((k) => ({ id: k.id, name: k.name, type: k.type, url: k.url ?? null, status: statusAt(k, now) }));
  const sites = [...new Set(knowledge(project).filter((k) => k.group).map((k) => k.group!))];
  const files = list.filter((e) => e.type === "file");
  const groups = [
    ...sites.map((url) => ({ type: "subdomain", url, entries: list.filter((e) => knowledge(project).find((k) => k.id === e.id)?.group === url) })),
    ...(files.length ? [{ type: "files", entries: files }] : []),
  ];
  return { knowledgeList: list, ...(groups.length ? { knowledgeGroups: groups } : {}) };
}

// The file name of the one part of a multipart body.
const partName = (text: unknown) => (typeof text === "string" ? /filename="([^"]*)"/.exec(text)?.[1] : undefined);

export function orgRoleOf(world: World, org: Org): string {
  const me = org.members.find((m) => m.personId === world.me.personId);
  return typeof me?.roleId === "string" ? me.roleId : "preset:org:owner";
}

// Paths under /v1/{orgName}/… and /v1/organizations/{orgId}; null for what the older routes answer.
export function workspaceRoute(world: World, method: string, parts: string[], body: unknown, query: URLSearchParams): Answer | null {
  if (parts[0] === "organizations" && parts.length === 2 && method === "DELETE") {
    const org = world.organizations.find((o) => String(o.id) === parts[1]);
    if (!org) return bad("No such organization", 404);
    if (!/owner$/.test(orgRoleOf(world, org))) return bad("Only an owner can delete the organization", 403);
    world.organizations = world.organizations.filter((o) => o !== org);
    return { status: 204 };
  }
  const org = world.organizations.find((o) => o.name === parts[0]);
  if (!org) return null;
  const [, b, c, d, e, f] = parts;

  if (b === "roles" && parts.length === 2 && method === "GET") return ok({ roles: query.get("scope") === "project" ? PROJECT_ROLES : ORG_ROLES });
  if (b === "members" && parts.length === 4 && d === "role" && method === "PATCH") {
    const member = org.members.find((m) => m.personId === c);
    const roleId = isObject(body) ? body.roleId : undefined;
    if (!member) return bad("No such member", 404);
    if (typeof roleId !== "string" || !ORG_ROLES.some((r) => r.id === roleId)) return bad("No such role");
    member.roleId = roleId;
    return ok(member);
  }
  if (b === "members" && parts.length === 3 && method === "DELETE") {
    const before = org.members.length;
    org.members = org.members.filter((m) => m.personId !== c);
    return before === org.members.length ? bad("No such member", 404) : { status: 204 };
  }
  if (b === "invites" && parts.length === 2) {
    if (method === "GET") return ok(extra(org).invites.map(({ id, email, roleId, status }) => ({ id, email, roleId, status })));
    if (method === "POST") {
      const i = isObject(body) ? body : {};
      const email = String(i.email ?? "").trim();
      if (!/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(email)) return bad("A valid e-mail address is required");
      if (!ORG_ROLES.some((r) => r.id === i.roleId)) return bad("No such role");
      const projects = Array.isArray(i.projectInvites) ? i.projectInvites.filter(isObject) : [];
      if (!projects.length || projects.some((p) => typeof p.projectId !== "number" || !org.projects.some((x) => x.id === p.projectId))) return bad("Invite to at least one project of this organization");
      const invite = { id: `inv-${newId()}`, email, roleId: String(i.roleId), status: "pending", projectInvites: projects };
      extra(org).invites.push(invite);
      return { status: 201, body: invite };
    }
  }
  if (b === "invites" && parts.length === 3 && method === "DELETE") {
    const before = extra(org).invites.length;
    extra(org).invites = extra(org).invites.filter((i) => i.id !== c);
    return before === extra(org).invites.length ? bad("No such invitation", 404) : { status: 204 };
  }
  if (b !== "projects" || c === undefined) return null;
  const project = org.projects.find((p) => p.name === c || String(p.id) === c);
  if (!project) return null;
  if (parts.length === 3 && method === "DELETE") {
    if (org.projects.length <= 1) return bad("An organization keeps at least one project");
    org.projects = org.projects.filter((p) => p !== project);
    return { status: 204 };
  }
  if (parts.length === 3 && method === "POST") {
    const name = partName(body) ?? "logo";
    project.logoUrl = `data:image/svg+xml,${encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><title>${name.replace(/[<>&"]/g, "")}</title><rect width="1" height="1" fill="#3b82f6"/></svg>`)}`;
    return ok(project);
  }
  if (d !== "brand-knowledge") return null;
  const list = knowledge(project);
  if (parts.length === 4 && method === "GET") return ok(knowledgeAnswer(project));
  if (parts.length === 5 && e === "page" && method === "PUT") {
    const urls = isObject(body) && Array.isArray(body.urls) ? body.urls.filter((u): u is string => typeof u === "string" && u.trim() !== "") : [];
    if (!urls.length) return bad("urls is required");
    startBrandCrawl(world, project, urls[0]!);
    for (const url of urls) {
      let site: URL;
      try {
        site = new URL(url);
      } catch {
        return bad(`Not a web address: ${url}`);
      }
      const now = Date.now();
      for (let i = 0; i < CRAWL_PAGES; i++) list.push({ id: newId(), name: `${site.origin}/page-${i + 1}`, type: "page", url: `${site.origin}/page-${i + 1}`, group: url, createdAt: now });
    }
    return ok(knowledgeAnswer(project));
  }
  if (parts.length === 5 && e === "file" && method === "PUT") {
    const name = partName(body);
    if (!name) return bad("A file part is required");
    list.push({ id: newId(), name, type: "file", createdAt: Date.now() });
    return ok(knowledgeAnswer(project));
  }
  if (parts.length === 5 && method === "DELETE") {
    const i = list.findIndex((k) => String(k.id) === e);
    if (i < 0) return bad("No such knowledge source", 404);
    list.splice(i, 1);
    return { status: 204 };
  }
  void f;
  return null;
}

const FIRST = ["Ada", "Grace", "Linus", "Margaret", "Alan", "Barbara", "Edsger", "Frances", "Ken", "Radia", "Dennis", "Hedy", "Tim", "Katherine", "Donald", "Sophie"];
const LAST = ["Lovelace", "Hopper", "Torvalds", "Hamilton", "Turing", "Liskov", "Dijkstra", "Allen", "Thompson", "Perlman", "Ritchie", "Lamarr", "Berners-Lee", "Johnson", "Knuth", "Wilson"];
const ROLE_CYCLE = ["preset:org:member", "preset:org:member", "preset:org:viewer", "preset:org:admin", "preset:org:member", "preset:org:billing_admin"];

// `count` people of made-up names, their roles a mix of every organization role but the owner's.
export function madeUpMembers(count: number): Json[] {
  return Array.from({ length: count }, (_, i) => {
    const first = FIRST[i % FIRST.length]!;
    const last = LAST[Math.floor(i / FIRST.length) % LAST.length]!;
    return { personId: `p-seed-${i}`, name: `${first} ${last} ${i}`, email: `${first.toLowerCase()}.${i}@example.com`, avatarUrl: null, roleId: ROLE_CYCLE[i % ROLE_CYCLE.length] };
  });
}

// An invitation still pending, as one the organization's page had sent.
export function addPendingInvite(org: Org, email: string, roleId: string): void {
  extra(org).invites.push({ id: `inv-${newId()}`, email, roleId, status: "pending", projectInvites: org.projects.slice(0, 1).map((p) => ({ projectId: p.id, roleId: "preset:project:member" })) });
}

// A test's account beyond the older seed: `members` {orgName: [{personId, name, email, roleId}]}
// added to an organization, `memberCount` made-up members in the first one (5,000 by default for
// an organization named "large"), `myRoles` {orgName: roleId} for the user's own entry, and
// `orgDetails` {orgName: {website…}}.
export function seedAccount(world: World, seed: Json): World {
  const mine = (org: Org) => org.members.find((m) => m.personId === world.me.personId);
  if (isObject(seed.members)) {
    for (const [orgName, list] of Object.entries(seed.members)) {
      const org = world.organizations.find((o) => o.name === orgName);
      if (org && Array.isArray(list)) org.members.push(...list.filter(isObject).map((m) => ({ avatarUrl: null, roleId: "preset:org:member", ...m })));
    }
  }
  const count = typeof seed.memberCount === "number" ? seed.memberCount : 0;
  const target = world.organizations.find((o) => o.name === "large") ?? (count ? world.organizations[0] : undefined);
  const n = count || (target?.name === "large" ? 5000 : 0);
  if (target) target.members.push(...madeUpMembers(n));
  if (isObject(seed.myRoles)) {
    for (const [orgName, roleId] of Object.entries(seed.myRoles)) {
      const org = world.organizations.find((o) => o.name === orgName);
      const me = org && mine(org);
      if (me && typeof roleId === "string") me.roleId = roleId;
    }
  }
  if (isObject(seed.orgDetails)) {
    for (const [orgName, details] of Object.entries(seed.orgDetails)) {
      const org = world.organizations.find((o) => o.name === orgName) as (Org & Json) | undefined;
      if (org && isObject(details)) Object.assign(org, details);
    }
  }
  return world;
}
