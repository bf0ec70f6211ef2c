// What onboarding asks of the cloud: organizations and projects made from a title (the cloud
// picks a free name), the brand attributes of a project, and the web-site crawl that fills them
// after a delay a test chooses (or never). Also the fresh user: an address the stand-in gives no
// organization and a profile that is not onboarded yet.
//
//   Fresh user: any address whose local part begins with "newcomer" (newcomer@example.com,
//   newcomer-2@corvane.test), or an account seeded through POST /__dev/users with {fresh: true}.
//   Crawl delay: seed {crawlDelayMs: n} (null: the crawl never finishes); default 3000 ms.
//   POST /__dev/onboarding {user, crawlDelayMs} changes it for an existing account.

import type { Answer } from "./routes.js";
import { addMeeting, type MeetingContext } from "./meetings.js";
import { newId, type Json, type Org, type World } from "./world.js";

export const FRESH_PREFIX = "newcomer";
export const DEFAULT_CRAWL_DELAY_MS = 3000;
export const BRAND_ATTRIBUTES = ["audience", "missions", "products", "competitors"] as const;

export const isFreshAddress = (email: string) => email.trim().toLowerCase().startsWith(FRESH_PREFIX);

interface Onboarding {
  crawlDelayMs: number | null;
}
const settings = new WeakMap<World, Onboarding>();
const onboardingOf = (world: World): Onboarding => {
  let s = settings.get(world);
  if (!s) settings.set(world, (s = { crawlDelayMs: DEFAULT_CRAWL_DELAY_MS }));
  return s;
};

// A project's brand: the attribute values, and when a crawl asked for fills them.
interface Brand {
  values: Record<string, string>;
  crawl: { site: string; readyAt: number | null } | null;
}
const brands = new WeakMap<Json, Brand>();
const brandOf = (project: Json): Brand => {
  let b = brands.get(project);
  if (!b) brands.set(project, (b = { values: {}, crawl: null }));
  return b;
};

// The account of a fresh user: no organization, not onboarded, an empty configuration.
export function makeFresh(world: World): World {
  world.organizations = [];
  world.integrations = [];
  world.me = { ...world.me, isOnBoarded: false, config: {} };
  return world;
}

export function applyOnboardingSeed(world: World, seed: Json): void {
  if (seed.fresh === true) makeFresh(world);
  if ("crawlDelayMs" in seed) onboardingOf(world).crawlDelayMs = typeof seed.crawlDelayMs === "number" ? Math.max(0, seed.crawlDelayMs) : null;
}

export function onboardingControl(world: World, body: Json): Answer {
  if (!("crawlDelayMs" in body)) return { status: 400, body: { error: "crawlDelayMs (a number or null) is required" } };
  applyOnboardingSeed(world, { crawlDelayMs: body.crawlDelayMs });
  return { status: 200, body: { crawlDelayMs: onboardingOf(world).crawlDelayMs } };
}

const slug = (s: string) => s.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "") || "workspace";
// Names are unique across every account the stand-in holds, as the real cloud's are.
const namesInUse = new Set<string>();
function freeName(wanted: string, taken: (n: string) => boolean): string {
  let name = wanted;
  for (let i = 2; taken(name) || namesInUse.has(name); i++) name = `${wanted}-${i}`;
  namesInUse.add(name);
  return name;
}

const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);
const bad = (message: string): Answer => ({ status: 400, body: { errors: [{ message }] } });
const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");

export function orgRecord(org: Org): Json {
  return { ...(org as unknown as { details?: Json }).details, id: org.id, name: org.name, title: org.title };
}

function createOrganization(world: World, body: Json): Answer {
  const title = text(body.title) || text(body.name);
  if (!title) return bad("An organization needs a title");
  const name = text(body.name) || freeName(slug(title), (n) => world.organizations.some((o) => o.name === n));
  const details: Json = {};
  for (const k of ["billingEmailId", "timezoneId", "billingType", "settings", "onboardingDetails"]) if (k in body) details[k] = body[k];
  const org = { id: newId(), name, title, projects: [], members: [{ personId: world.me.personId, name: world.me.name, email: world.me.emailId, avatarUrl: null, roleId: "preset:org:owner" }], details } as Org & { details: Json };
  world.organizations.push(org);
  return { status: 201, body: orgRecord(org) };
}

function createProject(world: World, org: Org, body: Json, ctx: MeetingContext): Answer {
  const title = text(body.title) || text(body.name);
  if (!title) return bad("A project needs a title");
  const name = text(body.name) || freeName(slug(title), (n) => org.projects.some((p) => p.name === n));
  const project: Json = { ...body, id: newId(), name, title };
  org.projects.push(project);
  for (const m of homeMeetings(ctx.me.personId, ctx.me.name)) addMeeting(project, m, ctx);
  return { status: 201, body: project };
}

// What the crawl "learned" from a site: plain sentences naming its host.
function learned(site: string): Record<string, string> {
  let host = site;
  try {
    host = new URL(site).hostname.replace(/^www\./, "");
  } catch {
    // not an address: its text stands in
  }
  return {
    audience: `Revenue teams at mid-sized companies that buy from ${host}.`,
    missions: `${host} helps sales teams prepare for and follow up on customer calls.`,
    products: `Fewer missed follow-ups and faster deal cycles for teams using ${host}.`,
    competitors: `Subscription software sold per seat by ${host}, with an annual plan.`,
  };
}

function attributes(world: World, project: Json, now: number): Record<string, string> {
  const brand = brandOf(project);
  const crawl = brand.crawl;
  if (crawl && crawl.readyAt !== null && now >= crawl.readyAt) {
    // Filled once; what the user saved since stays.
    brand.values = { ...learned(crawl.site), ...brand.values };
    brand.crawl = null;
  }
  void world;
  return brand.values;
}

// Onboarding's paths; null for any other request. `rest` is the path after "/v1".
// A crawl of the site that fills the project's brand attributes once the account's delay has passed
// (never with no delay set); the knowledge base's page sources start one too. The delay in use.
export function startBrandCrawl(world: World, project: Json, site: string, now = Date.now()): number | null {
  const delay = onboardingOf(world).crawlDelayMs;
  brandOf(project).crawl = { site, readyAt: delay === null ? null : now + delay };
  return delay;
}

export function onboardingRoute(world: World, method: string, rest: string[], body: unknown, ctx: MeetingContext, now = Date.now()): Answer | null {
  const [a, b, c, d, e, f] = rest;
  if (a === "organizations" && rest.length === 1 && method === "POST" && isObject(body) && typeof body.name !== "string") return createOrganization(world, body);
  if (a === "organizations" && rest.length === 1 && method === "GET") return { status: 200, body: world.organizations.map(orgRecord) };
  if (!a || b !== "projects") return null;
  const org = world.organizations.find((o) => o.name === a);
  if (!org) return null;
  if (rest.length === 2 && method === "POST" && isObject(body) && typeof body.name !== "string") return createProject(world, org, body, ctx);
  const project = c === undefined ? undefined : org.projects.find((p) => p.name === c || String(p.id) === c);
  if (!project) return null;
  if (d === "brand-attributes") {
    const values = attributes(world, project, now);
    if (rest.length === 5 && method === "GET") return { status: 200, body: { name: e, value: values[e!] ?? "" } };
    if (rest.length === 4 && method === "PUT") {
      if (!isObject(body) || !Array.isArray(body.attributes)) return bad("attributes must be a list of {name, value}");
      for (const item of body.attributes) {
        if (!isObject(item) || typeof item.name !== "string" || typeof item.value !== "string") return bad("attributes must be a list of {name, value}");
        if (!(BRAND_ATTRIBUTES as readonly string[]).includes(item.name)) return bad(`Unknown brand attribute ${item.name}`);
      }
      for (const item of body.attributes as { name: string; value: string }[]) brandOf(project).values[item.name] = item.value;
      return { status: 200, body: { attributes: BRAND_ATTRIBUTES.map((name) => ({ name, value: brandOf(project).values[name] ?? "" })) } };
    }
  }
  if (d === "brand-knowledge" && e === "page" && rest.length === 5 && method === "PUT") {
    if (!isObject(body) || !Array.isArray(body.urls) || body.urls.length === 0 || !body.urls.every((u) => typeof u === "string")) return bad("urls must be a list of addresses");
    const delay = startBrandCrawl(world, project, String(body.urls[0]), now);
    return { status: 200, body: { knowledgeList: (body.urls as string[]).map((url, i) => ({ id: `page-${i + 1}`, url, status: delay === null ? "running" : "pending" })) } };
  }
  if (d === "brand-knowledge" && rest.length === 4 && method === "GET") {
    const crawl = brandOf(project).crawl;
    return { status: 200, body: { knowledgeList: crawl ? [{ id: "page-1", url: crawl.site, status: "running" }] : [] } };
  }
  void f;
  return null;
}

// Home's meetings around today: one live since yesterday, upcoming today and tomorrow, recorded
// today and yesterday. Today's two are placed so they stay on today's date whatever the hour.
export function homeMeetings(personId: string, name: string, now = Date.now()): Json[] {
  const HOUR = 3_600_000;
  const midnight = new Date(now);
  midnight.setHours(0, 0, 0, 0);
  const start = midnight.getTime();
  const end = start + 24 * HOUR;
  const creator = { name, value: personId };
  const yesterday = start - 24 * HOUR;
  const meeting = (id: string, title: string, status: string, startTime: number, endTime: number | null): Json => ({
    id,
    title,
    status,
    startTime,
    endTime,
    createdAt: startTime - HOUR,
    updatedAt: startTime,
    meetingUrl: "https://meet.corvane.test/home",
    participants: [],
    createdBy: creator,
    notes: [],
  });
  return [
    meeting("home-live-since-yesterday", "Overnight incident bridge", "ongoing", yesterday + 22 * HOUR, null),
    meeting("home-upcoming-today", "Pricing call with Fabrikam", "scheduled", now + (end - now) / 2, now + (end - now) / 2 + 30 * 60_000),
    meeting("home-upcoming-tomorrow", "Onboarding kickoff with Litware", "scheduled", end + 10 * HOUR, end + 11 * HOUR),
    meeting("home-recorded-today", "Morning pipeline review", "completed", start + (now - start) / 3, start + (now - start) / 2),
    meeting("home-recorded-yesterday", "Discovery call with Adatum", "completed", yesterday + 15 * HOUR, yesterday + 16 * HOUR),
  ];
}

export const meetingContextOf = (world: World, origin: string): MeetingContext => ({
  me: { personId: String(world.me.personId), name: String(world.me.name ?? ""), email: String(world.me.emailId ?? "") },
  contentOrigin: origin,
  seed: world.seedMeetings,
  long: world.longMeeting ?? null,
});
