// The account `scripts/run` signs in to: beside the user's own team (now with colleagues, a
// second project and an invitation still pending) a second organization the user administers,
// large enough to scroll, with a website its switch crawls. Without it, a new account's one
// organization of one member and one project leaves the switches and the members list nothing
// to show.

import { newId, type Json, type Org, type World } from "../world.js";
import { addPendingInvite, madeUpMembers } from "./workspace.js";

export const SAMPLE_ORG = { name: "northwind", title: "Northwind Sales", website: "https://northwind.example", timezoneId: "Asia/Tokyo" };
export const SAMPLE_MEMBER_COUNT = 5000;

const COLLEAGUES = [
  { name: "Grace Okafor", roleId: "preset:org:admin" },
  { name: "Linus Berg", roleId: "preset:org:member" },
  { name: "Mei Tanaka", roleId: "preset:org:member" },
  { name: "Tomás Rivera", roleId: "preset:org:viewer" },
];

const project = (name: string, title: string): Json => ({ id: newId(), name, title });

export function withSampleWorkspace(world: World): World {
  const own = world.organizations[0];
  if (!own) return world;
  const domain = String(world.me.emailId ?? "").split("@")[1] ?? "example.com";
  own.projects.push(project("pilots", "Pilots"));
  own.members.push(
    ...COLLEAGUES.map((c, i) => ({
      personId: `p-colleague-${i}`,
      name: c.name,
      email: `${c.name.split(" ")[0]!.toLowerCase().normalize("NFD").replace(/[^a-z]/g, "")}@${domain}`,
      avatarUrl: null,
      roleId: c.roleId,
    })),
  );
  addPendingInvite(own, `new.hire@${domain}`, "preset:org:member");

  const me = own.members.find((m) => m.personId === world.me.personId);
  const northwind: Org & { details: Json } = {
    id: newId(),
    name: SAMPLE_ORG.name,
    title: SAMPLE_ORG.title,
    // Where onboarding keeps the company's site, which the organization list gives out, and a
    // time zone of its own, which a switch carries into the profile (times shift to it).
    details: { timezoneId: SAMPLE_ORG.timezoneId, onboardingDetails: { companyWebsite: SAMPLE_ORG.website } },
    projects: [project("emea", "EMEA"), project("americas", "Americas")],
    members: [{ ...me, roleId: "preset:org:admin" }, ...madeUpMembers(SAMPLE_MEMBER_COUNT)],
  };
  world.organizations.push(northwind);
  return world;
}
