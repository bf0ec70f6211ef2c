// Creating the user's workspace: the organization, its first project, and the profile pointing at
// both. Steps run in order and stop at the first failure; what a failed attempt already created is
// kept in `made` and reused by the next attempt, so a retry never makes a second organization.

import type { Me } from "../../api/account";
import type { CloudRecord, WorkspaceCloud } from "../../api/onboarding";

// The account type the cloud gives organizations created from the desktop application.
export const BILLING_TYPE = "self_serve";

export interface Made {
  // The trimmed name the organization was created for.
  name: string;
  org: CloudRecord;
  project?: CloudRecord;
}

export interface CreationInput {
  name: string;
  // The full address, or empty when none was given.
  site: string;
}

export interface CreationResult {
  org: CloudRecord;
  project: CloudRecord;
  orgName: string;
  projectName: string;
  me: Me | null | undefined;
}

export interface CreationSteps {
  cloud: WorkspaceCloud;
  // Makes the new organization and project the active ones, on the user's profile as read.
  writeScope(org: CloudRecord, project: CloudRecord, me: Me): Promise<void>;
  timeZone(): string;
  // The crawl state in the store, before the crawl is asked for.
  crawlStarted(site: string): void;
  crawlFailed(error: unknown): void;
}

const isEmpty = (v: unknown) => v === null || v === undefined || typeof v !== "object" || Object.keys(v as object).length === 0;
const nameOf = (r: CloudRecord) => (typeof r.name === "string" && r.name !== "" ? r.name : null);

// The cloud's ids come as numbers or digit strings; an id of another form goes as it came rather
// than as the null a failed conversion would write.
export const numericId = (id: unknown): unknown => (typeof id === "string" && /^\d+$/.test(id) ? Number(id) : id);

export async function createWorkspace(input: CreationInput, steps: CreationSteps, memory: { made: Made | null }): Promise<CreationResult> {
  const { cloud } = steps;
  const me = await cloud.getMe();
  if (isEmpty(me)) throw new Error("Current user response was empty");
  const email = me!.emailId;
  if (typeof email !== "string" || email === "") throw new Error("Current user response did not include billing email");
  const zone = steps.timeZone();

  const reuse = memory.made && memory.made.name === input.name ? memory.made : null;
  let org = reuse?.org;
  if (!org) {
    const answer = await cloud.createOrganization({
      title: input.name,
      billingEmailId: email,
      timezoneId: zone,
      billingType: BILLING_TYPE,
      settings: { fromName: input.name, fromEmail: email },
      onboardingDetails: { company_name: input.name, ...(input.site ? { company_website: input.site } : {}) },
    });
    if (isEmpty(answer)) throw new Error("Organization response was empty");
    if (!nameOf(answer!)) throw new Error("Organization response did not include a name");
    org = answer!;
    memory.made = { name: input.name, org };
  }
  const orgName = nameOf(org)!;

  let project = reuse?.project;
  if (!project) {
    const answer = await cloud.createProject(orgName, {
      title: `${input.name}-project`,
      timezone: zone,
      onboardingDetails: { implementIdentify: false },
      projectSettings: { timezoneId: zone, organizationId: numericId(org.id) },
    });
    if (isEmpty(answer)) throw new Error("Project response was empty");
    if (!nameOf(answer!)) throw new Error("Project response did not include a name");
    project = answer!;
    memory.made = { name: input.name, org, project };
  }
  const projectName = nameOf(project)!;

  await steps.writeScope(org, project, me!);

  if (input.site) {
    steps.crawlStarted(input.site);
    cloud.crawl(orgName, projectName, [input.site]).catch((error: unknown) => steps.crawlFailed(error));
  }

  const after = await cloud.getMe();
  return { org, project, orgName, projectName, me: after };
}
