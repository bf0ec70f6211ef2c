import { describe, expect, it, vi } from "vitest";
import type { WorkspaceCloud } from "../../api/onboarding";
import { BILLING_TYPE, createWorkspace, type CreationSteps, type Made } from "./workspaceCreation";

const ME = { emailId: "ada@example.com", personId: "p1", config: { regional: { locale: "de" }, lastOrg: null } };
const ORG = { id: 42, name: "example-co", title: "Example Co", onboardingDetails: { company_name: "Example Co", company_website: "https://www.example.com" } };
const PROJECT = { id: 43, name: "example-co-project", title: "Example Co-project" };

// The cloud's calls and the scope write, each recorded by name; `over` gives a step's answer.
type StepName = keyof WorkspaceCloud | "writeScope";
function cloud(over: Partial<Record<StepName, unknown>> = {}) {
  const calls: string[] = [];
  const step = (name: StepName, fallback: unknown) =>
    vi.fn(async (...args: unknown[]) => {
      calls.push(name);
      const v = name in over ? over[name] : fallback;
      if (v instanceof Error) throw v;
      return typeof v === "function" ? (v as (...a: unknown[]) => unknown)(...args) : v;
    });
  const c = {
    getMe: step("getMe", ME),
    createOrganization: step("createOrganization", ORG),
    createProject: step("createProject", PROJECT),
    writeScope: step("writeScope", undefined),
    crawl: step("crawl", {}),
  };
  return { c, calls };
}

const steps = (c: WorkspaceCloud, extra: Partial<CreationSteps> = {}): CreationSteps => ({
  cloud: c,
  writeScope: (c as unknown as { writeScope: CreationSteps["writeScope"] }).writeScope,
  timeZone: () => "Europe/Berlin", crawlStarted: vi.fn(), crawlFailed: vi.fn(), ...extra });
const input = { name: "Example Co", site: "https://www.example.com" };

describe("the workspace creation", () => {
  it("sends each step's body in order and points the profile at the new workspace with its whole configuration", async () => {
    const { c, calls } = cloud();
    const s = steps(c as unknown as WorkspaceCloud);
    const result = await createWorkspace(input, s, { made: null });
    expect(calls).toEqual(["getMe", "createOrganization", "createProject", "writeScope", "crawl", "getMe"]);
    expect(c.createOrganization).toHaveBeenCalledWith({
      title: "Example Co",
      billingEmailId: "ada@example.com",
      timezoneId: "Europe/Berlin",
      billingType: BILLING_TYPE,
      settings: { fromName: "Example Co", fromEmail: "ada@example.com" },
      onboardingDetails: { company_name: "Example Co", company_website: "https://www.example.com" },
    });
    expect(c.createProject).toHaveBeenCalledWith("example-co", {
      title: "Example Co-project",
      timezone: "Europe/Berlin",
      onboardingDetails: { implementIdentify: false },
      projectSettings: { timezoneId: "Europe/Berlin", organizationId: 42 },
    });
    // The whole records, on the profile as read (the scope write keeps the rest of its config).
    expect(c.writeScope).toHaveBeenCalledWith(ORG, PROJECT, ME);
    expect(c.crawl).toHaveBeenCalledWith("example-co", "example-co-project", ["https://www.example.com"]);
    expect(s.crawlStarted).toHaveBeenCalledWith("https://www.example.com");
    expect(result).toMatchObject({ orgName: "example-co", projectName: "example-co-project" });
  });

  it.each([
    ["a number", 42, 42],
    ["a text of digits", "42", 42],
    ["a text of another form", "org_42", "org_42"],
  ])("sends an organization id given as %s in the project as %j", async (_what, id, sent) => {
    const { c } = cloud({ createOrganization: { ...ORG, id } });
    await createWorkspace(input, steps(c as unknown as WorkspaceCloud), { made: null });
    expect((c.createProject.mock.calls[0]![1] as { projectSettings: { organizationId: unknown } }).projectSettings.organizationId).toBe(sent);
  });

  it("sends a text id as a number, and without a site neither the site nor a crawl", async () => {
    const { c, calls } = cloud({ createOrganization: { ...ORG, id: "42" } });
    const s = steps(c as unknown as WorkspaceCloud);
    await createWorkspace({ name: "Example Co", site: "" }, s, { made: null });
    expect((c.createOrganization.mock.calls[0]![0] as { onboardingDetails: unknown }).onboardingDetails).toEqual({ company_name: "Example Co" });
    expect((c.createProject.mock.calls[0]![1] as { projectSettings: { organizationId: unknown } }).projectSettings.organizationId).toBe(42);
    expect(calls).not.toContain("crawl");
    expect(s.crawlStarted).not.toHaveBeenCalled();
  });

  it("reports a failed crawl quietly and carries on", async () => {
    const failure = new Error("crawler down");
    const { c } = cloud({ crawl: failure });
    const s = steps(c as unknown as WorkspaceCloud);
    await expect(createWorkspace(input, s, { made: null })).resolves.toMatchObject({ orgName: "example-co" });
    await vi.waitFor(() => expect(s.crawlFailed).toHaveBeenCalledWith(failure));
  });

  it.each<[string, Partial<Record<StepName, unknown>>, string, string[]]>([
    ["an empty profile", { getMe: {} }, "Current user response was empty", ["getMe"]],
    ["no profile at all", { getMe: null }, "Current user response was empty", ["getMe"]],
    ["a profile without its e-mail", { getMe: { personId: "p1" } }, "Current user response did not include billing email", ["getMe"]],
    ["an empty organization", { createOrganization: {} }, "Organization response was empty", ["getMe", "createOrganization"]],
    ["an organization without a name", { createOrganization: { id: 1, title: "x" } }, "Organization response did not include a name", ["getMe", "createOrganization"]],
    ["an empty project", { createProject: {} }, "Project response was empty", ["getMe", "createOrganization", "createProject"]],
    ["a project without a name", { createProject: { id: 2 } }, "Project response did not include a name", ["getMe", "createOrganization", "createProject"]],
    ["a refused profile update", { writeScope: new Error("HTTP 500") }, "HTTP 500", ["getMe", "createOrganization", "createProject", "writeScope"]],
  ])("stops at %s with its message", async (_name, over, message, made) => {
    const { c, calls } = cloud(over);
    await expect(createWorkspace(input, steps(c as unknown as WorkspaceCloud), { made: null })).rejects.toThrow(message);
    expect(calls).toEqual(made);
  });

  it("a retry after a later step failed reuses the organization and project this page made", async () => {
    const memory: { made: Made | null } = { made: null };
    let projectFails = true;
    const { c, calls } = cloud({ createProject: () => (projectFails ? {} : PROJECT), writeScope: new Error("HTTP 503") });
    await expect(createWorkspace(input, steps(c as unknown as WorkspaceCloud), memory)).rejects.toThrow("Project response was empty");
    expect(memory.made).toEqual({ name: "Example Co", org: ORG });
    projectFails = false;
    await expect(createWorkspace(input, steps(c as unknown as WorkspaceCloud), memory)).rejects.toThrow("HTTP 503");
    expect(memory.made).toEqual({ name: "Example Co", org: ORG, project: PROJECT });
    c.writeScope.mockImplementation(async () => undefined);
    await createWorkspace(input, steps(c as unknown as WorkspaceCloud), memory);
    expect(calls.filter((x) => x === "createOrganization")).toHaveLength(1);
    expect(calls.filter((x) => x === "createProject")).toHaveLength(2);
    // Another name after a failure is another organization.
    await createWorkspace({ ...input, name: "Other Co" }, steps(c as unknown as WorkspaceCloud), memory);
    expect(calls.filter((x) => x === "createOrganization")).toHaveLength(2);
  });
});
