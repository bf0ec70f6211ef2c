// One in-memory account per user: profile, organizations with their projects and members, and the
// reads the application frame needs. A user seen for the first time gets a ready workspace.

import { longMeetingSeed, type LongMeeting } from "./longMeeting.js";

export type Json = Record<string, unknown>;

export interface Org {
  id: number;
  name: string;
  title: string;
  projects: Json[];
  members: Json[];
}

export interface World {
  me: Json;
  settings: Json;
  organizations: Org[];
  integrations: Json[];
  // The assistant chats, the same in every project.
  agentChats: Json[];
  // Whether projects start with the seeded meetings and booking types.
  seedMeetings: boolean;
  // The user's role in every project (the permission answer).
  projectRole: string;
  // Names other accounts hold, by check-title field ("organization", "person_slug").
  takenTitles: Record<string, string[]>;
  // A meeting with a long transcript beside the seeded ones (longMeeting.ts).
  longMeeting?: LongMeeting | null;
  // That many more overdue tasks and booking types in every project, every one of them answered
  // at once (for the long-list figures): {"longLists": N} through POST /__dev/users.
  longLists?: number | null;
}

let nextId = 1000;
export const newId = () => ++nextId;

const slug = (s: string) => s.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "") || "team";

export function defaultWorld(email: string): World {
  const local = email.split("@")[0] ?? "user";
  const name = local.charAt(0).toUpperCase() + local.slice(1);
  const personId = `p-${slug(local)}`;
  const org: Org = {
    id: newId(),
    name: slug(local),
    title: `${name}'s team`,
    projects: [{ id: newId(), name: "main", title: "Main" }],
    members: [{ personId, name, email, avatarUrl: null, roleId: "preset:org:owner" }],
  };
  return {
    me: {
      personId,
      emailId: email,
      name,
      picture: null,
      isOnBoarded: true,
      config: { lastOrg: { name: org.name, id: org.id, title: org.title }, lastProject: { name: "main", id: org.projects[0]!.id } },
    },
    settings: {},
    organizations: [org],
    // The calendar of this project, and one of a project the user is not in.
    integrations: [
      { id: "int-calendar", type: "google", status: "active", labels: ["CALENDAR", "EMAIL"], projectId: org.projects[0]!.id },
      { id: "int-elsewhere", type: "google", status: "active", labels: ["CALENDAR"], projectId: 999_999 },
    ],
    agentChats: [],
    seedMeetings: true,
    projectRole: "preset:project:owner",
    takenTitles: { organization: ["Acme"], person_slug: ["taken"] },
  };
}

// A test's own account: the profile members it names replace the defaults; organizations are
// given as {name, title?, projects?: [names]}; agentChats as the cloud lists them.
export function worldFrom(email: string, seed: Json): World {
  const world = defaultWorld(email);
  if (Array.isArray(seed.organizations)) {
    world.organizations = seed.organizations.map((o: Json) => ({
      id: newId(),
      name: String(o.name),
      title: String(o.title ?? o.name),
      projects: (Array.isArray(o.projects) ? o.projects : []).map((p: unknown) => ({ id: newId(), name: String(p), title: String(p) })),
      members: [{ personId: world.me.personId, name: world.me.name, email, avatarUrl: null, roleId: "preset:org:owner" }],
    }));
  }
  // Integrations whose `projectId` is "current" belong to the first project; the default calendar
  // and the profile's last project follow the organizations given (its last organization stays
  // none of them, which the page mends).
  const firstProject = world.organizations[0]?.projects[0];
  const first = firstProject?.id;
  if (Array.isArray(seed.organizations) && firstProject) {
    world.me.config = { ...(world.me.config as Json), lastProject: { name: firstProject.name, id: firstProject.id } };
  }
  world.integrations = world.integrations.map((i) => (i.id === "int-calendar" ? { ...i, projectId: first } : i));
  if (Array.isArray(seed.integrations)) {
    world.integrations = seed.integrations
      .filter((i): i is Json => !!i && typeof i === "object")
      .map((i) => (i.projectId === "current" ? { ...i, projectId: first } : i));
  }
  if (seed.meetings === false) world.seedMeetings = false;
  world.longMeeting = longMeetingSeed(seed);
  const long = Number(seed.longLists);
  world.longLists = Number.isInteger(long) && long > 0 && long <= 100_000 ? long : null;
  if (typeof seed.projectRole === "string") world.projectRole = seed.projectRole;
  if (seed.takenTitles && typeof seed.takenTitles === "object") {
    for (const [field, names] of Object.entries(seed.takenTitles as Json)) {
      if (Array.isArray(names)) world.takenTitles[field] = names.map(String);
    }
  }
  if (Array.isArray(seed.agentChats)) world.agentChats = seed.agentChats.filter((c): c is Json => !!c && typeof c === "object");
  if (seed.me && typeof seed.me === "object") {
    const me = seed.me as Json;
    world.me = { ...world.me, ...me, config: { ...(world.me.config as Json), ...((me.config as Json) ?? {}) } };
  }
  return world;
}

export function permissions(world: World): Json {
  return {
    // The user's own entry in each organization's members says the role.
    orgPermissions: world.organizations.map((o) => ({
      orgId: o.id,
      orgName: o.name,
      orgTitle: o.title,
      roleId: String(o.members.find((m) => m.personId === world.me.personId)?.roleId ?? "preset:org:owner"),
    })),
    projectPermissions: world.organizations.flatMap((o) =>
      o.projects.map((p) => ({ orgName: o.name, projectName: p.name, roleId: world.projectRole })),
    ),
  };
}
