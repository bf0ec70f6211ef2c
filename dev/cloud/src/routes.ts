// The REST paths the desktop application uses, answered from the user's in-memory account.

import { newId, permissions, type Json, type Org, type World } from "./world.js";
import { meetingRoute, type MeetingContext } from "./meetings.js";
import { schedulingRoute } from "./scheduling.js";
import { crmRoute } from "./crm/routes.js";
import { checkTitle } from "./checkTitle.js";
import { meetingContextOf, onboardingRoute } from "./onboarding.js";
import { photoRoute } from "./people.js";

export interface Answer {
  status: number;
  body?: unknown;
}

const notFound = (what = "Not found"): Answer => ({ status: 404, body: { errors: [{ message: what }] } });
const forbidden: Answer = { status: 403, body: { errors: [{ message: "You are not a member of this organization" }] } };
const ok = (body: unknown): Answer => ({ status: 200, body });

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

function mergeProfile(me: Json, patch: Json): Json {
  const config = isObject(patch.config) ? { ...(isObject(me.config) ? me.config : {}), ...patch.config } : me.config;
  return { ...me, ...patch, config };
}

function projectOf(org: Org, key: string): Json | undefined {
  return org.projects.find((p) => p.name === key || String(p.id) === key);
}

// `origin` is the stand-in's own address as the request named it (where recordings are served).
export function route(world: World, method: string, path: string, body: unknown, query: URLSearchParams = new URLSearchParams(), origin = ""): Answer {
  const parts = path.split("/").filter(Boolean).map(decodeURIComponent);
  if (parts[0] !== "v1") return notFound();
  const rest = parts.slice(1);
  const [a, b, c, d, e] = rest;
  const onboarding = onboardingRoute(world, method, rest, body, meetingContextOf(world, origin));
  if (onboarding) return onboarding;

  if (a === "me" && rest.length === 1) {
    if (method === "GET") return ok({ ...world.me, ...permissions(world) });
    if (method === "PUT") {
      if (!isObject(body)) return { status: 400, body: { errors: [{ message: "A profile change is an object" }] } };
      world.me = mergeProfile(world.me, body);
      return ok({ ...world.me, ...permissions(world) });
    }
  }
  if (a === "me" && b === "settings" && rest.length === 2) {
    if (method === "GET") return ok(world.settings);
    if (method === "PUT") {
      if (!isObject(body)) return { status: 400, body: { errors: [{ message: "A settings change is an object" }] } };
      world.settings = { ...world.settings, ...body };
      return ok(world.settings);
    }
  }
  if (a === "myself" && rest.length === 1 && method === "GET") return ok(permissions(world));
  if (a === "check-title" && rest.length === 1 && method === "POST") return checkTitle(world, body);
  if (a === "people" && rest.length === 2 && method === "POST") return photoRoute(world, b!, body, origin);
  if (a === "integrations" && rest.length === 1 && method === "GET") return ok({ _embedded: { integrations: world.integrations } });
  if (a === "organizations" && rest.length === 1) {
    if (method === "GET") return ok(world.organizations.map(({ projects: _p, members: _m, ...org }) => org));
    if (method === "POST" && isObject(body) && typeof body.name === "string") {
      const org: Org = { id: newId(), name: body.name, title: String(body.title ?? body.name), projects: [], members: [] };
      world.organizations.push(org);
      return { status: 201, body: { id: org.id, name: org.name, title: org.title } };
    }
  }
  if (!a || ["me", "myself", "integrations", "organizations", "auth", "people", "check-title"].includes(a)) return notFound();

  // Everything else is scoped to one of the user's organizations.
  const org = world.organizations.find((o) => o.name === a);
  if (!org) return forbidden;
  if (b === "members" && rest.length === 2 && method === "GET") return ok({ members: org.members });
  if (b === "roles" && rest.length === 2 && method === "GET") return ok({ roles: [] });
  if (b === "invites" && rest.length === 2 && method === "GET") return ok([]);
  if (b !== "projects") return notFound();
  if (rest.length === 2) {
    if (method === "GET") return ok({ _embedded: { projects: org.projects } });
    if (method === "POST" && isObject(body) && typeof body.name === "string") {
      const project = { id: newId(), name: body.name, title: String(body.title ?? body.name) };
      org.projects.push(project);
      return { status: 201, body: project };
    }
  }
  const project = c === undefined ? undefined : projectOf(org, c);
  if (!project) return notFound("No such project");
  const crm = crmRoute(project, org.members, method, rest.slice(3), body, query, world.longLists ?? 0);
  if (crm) return crm;
  if (rest.length === 3) {
    if (method === "GET") return ok(project);
    if (method === "PUT" && isObject(body)) {
      Object.assign(project, body, { id: project.id });
      return ok(project);
    }
  }
  if (rest.length === 4 && method === "GET") {
    switch (d) {
      case "members":
        return ok({ members: org.members });
      case "integrations":
        return ok({ _embedded: { integrations: world.integrations } });
      case "configuration":
        return ok({ project: project.name });
      case "agent-chats":
        return ok({ chats: world.agentChats });
    }
  }
  void e;
  const ctx: MeetingContext = {
    me: { personId: String(world.me.personId), name: String(world.me.name ?? ""), email: String(world.me.emailId ?? "") },
    contentOrigin: origin,
    seed: world.seedMeetings,
    long: world.longMeeting ?? null,
    longLists: world.longLists ?? null,
  };
  return meetingRoute(project, method, rest.slice(3), body, query, ctx) ?? schedulingRoute(project, org, method, rest.slice(3), body, ctx) ?? notFound();
}
