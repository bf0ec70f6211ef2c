// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Route, Routes, useLocation } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { shell } from "../../shell";
import { recordTelemetry } from "../../test/crmCloud";
import { renderScreen, type CloudRequest, type CloudRoutes } from "../../test/renderScreen";
import BrandIntelScreen from "./BrandIntelScreen";
import OnboardingLayout from "./OnboardingLayout";
import WorkspaceScreen from "./WorkspaceScreen";

const WAIT = { timeout: 10_000 };

function Where() {
  return <output data-testid="path">{useLocation().pathname}</output>;
}

function renderOnboarding(path: string, cloud: CloudRoutes) {
  const view = renderScreen(
    <>
      <Routes>
        <Route element={<OnboardingLayout />}>
          <Route path="/onboarding/workspace" element={<WorkspaceScreen />} />
          <Route path="/onboarding/brand-intel" element={<BrandIntelScreen />} />
        </Route>
        <Route path="/" element={<p>Home page</p>} />
      </Routes>
      <Where />
    </>,
    { path, cloud, app: { connected: true } },
  );
  const hud: unknown[] = [];
  void view.host.window("hud").listen("hud:org-project-changed", (p) => hud.push(p));
  return { ...view, hud };
}

const ME = { emailId: "ada@example.com", personId: "p1", isOnBoarded: false, config: { regional: { locale: "en-US" } } };
const ORG = { id: 42, name: "example-co", title: "Example Co", onboardingDetails: { company_name: "Example Co", company_website: "https://www.example.com" } };
const PROJECT = { id: 43, name: "example-co-project", title: "Example Co-project" };
const writes = (requests: CloudRequest[]) => requests.filter((r) => r.method !== "GET" && r.path !== "/v1/check-title").map((r) => `${r.method} ${r.path}`);

async function fillWorkspace(name: string, domain: string) {
  const user = userEvent.setup();
  await user.type(screen.getByPlaceholderText("Company name"), name);
  await user.type(screen.getByPlaceholderText("example.com"), domain);
  return user;
}

describe("the workspace screen", () => {
  it("checks the name after a pause, says a taken one, and clears it as the user types", async () => {
    const checks: unknown[] = [];
    const view = renderOnboarding("/onboarding/workspace", {
      "POST /v1/check-title": (r) => {
        checks.push(r.body);
        return { body: { busy: (r.body as { fieldValue: string }).fieldValue === "Acme" } };
      },
    });
    expect(await screen.findByRole("heading", { name: "Set up your workspace" })).toBeTruthy();
    expect(screen.getByText("Create a new organization")).toBeTruthy();
    const user = await fillWorkspace("  Acme ", "acme.com");
    expect(await screen.findByText("This organization name is already taken", undefined, WAIT)).toBeTruthy();
    expect(checks).toEqual([{ fieldType: "organization", fieldValue: "Acme" }]);
    await user.type(screen.getByPlaceholderText("Company name"), " Labs");
    await waitFor(() => expect(screen.queryByText("This organization name is already taken")).toBeNull());
    await waitFor(() => expect(checks).toContainEqual({ fieldType: "organization", fieldValue: "Acme  Labs" }), WAIT);
    await waitFor(() => expect(screen.getByRole("button", { name: "Create workspace" }).hasAttribute("disabled")).toBe(false), WAIT);
    expect(view.requests.filter((r) => r.path === "/v1/organizations")).toEqual([]);
  }, 60_000);

  it("shows the domain's errors as it is typed and sends nothing for them", async () => {
    const view = renderOnboarding("/onboarding/workspace", { "POST /v1/check-title": { body: { busy: false } } });
    await fillWorkspace("Example Co", "www.example.com");
    expect(screen.getByText("Enter the domain only, without https://, http:// or www.")).toBeTruthy();
    const domain = screen.getByPlaceholderText("example.com");
    fireEvent.change(domain, { target: { value: "example" } });
    expect(screen.getByText("Please enter a valid domain name (e.g. example.com, acme.io)")).toBeTruthy();
    fireEvent.change(domain, { target: { value: "example.com" } });
    expect(screen.getByText("We'll use this to set up your brand kit automatically.")).toBeTruthy();
    fireEvent.change(domain, { target: { value: "HTTPS://example.com" } });
    await waitFor(() => expect(screen.getByRole("button", { name: "Create workspace" }).hasAttribute("disabled")).toBe(false), WAIT);
    fireEvent.click(screen.getByRole("button", { name: "Create workspace" }));
    expect(screen.getByText("Enter the domain only, without https://, http:// or www.")).toBeTruthy();
    expect(view.requests.filter((r) => r.path !== "/v1/check-title")).toEqual([]);
  }, 60_000);

  it("says a blank name and an empty domain on submit", async () => {
    renderOnboarding("/onboarding/workspace", {});
    const form = (await screen.findByRole("heading", { name: "Create a new organization" })).closest("form")!;
    fireEvent.submit(form);
    expect(await screen.findByText("Organization name is required")).toBeTruthy();
    await userEvent.setup().type(screen.getByPlaceholderText("Company name"), "X");
    expect(screen.queryByText("Organization name is required")).toBeNull();
  }, 60_000);

  it("creates the workspace in order, tells the hud, and retries without a second organization", async () => {
    const sent = recordTelemetry();
    let projectAnswer: { status: number; body: unknown } = { status: 500, body: { errors: [{ message: "Projects are resting" }] } };
    let me: Record<string, unknown> = ME;
    const view = renderOnboarding("/onboarding/workspace", {
      "POST /v1/check-title": (r) => ({ body: { busy: (r.body as { fieldValue: string }).fieldValue === "Example Co" && view.requests.some((q) => q.path === "/v1/organizations") } }),
      "GET /v1/me": () => ({ body: me }),
      "POST /v1/organizations": { status: 201, body: ORG },
      "POST /v1/example-co/projects": () => projectAnswer,
      "PUT /v1/me": (r) => {
        me = { ...me, ...(r.body as object) };
        return { body: me };
      },
      "PUT /v1/example-co/projects/example-co-project/brand-knowledge/page": { body: { knowledgeList: [] } },
      "GET /v1/organizations": { body: [ORG] },
    });
    await fillWorkspace("Example Co", "Example.com");
    const create = screen.getByRole("button", { name: "Create workspace" });
    await waitFor(() => expect(create.hasAttribute("disabled")).toBe(false), WAIT);
    fireEvent.click(create);
    expect(await screen.findByText("Projects are resting", undefined, WAIT)).toBeTruthy();
    expect(writes(view.requests)).toEqual(["POST /v1/organizations", "POST /v1/example-co/projects"]);

    // The cloud now counts the page's own organization as taken; the page knows it is its own.
    projectAnswer = { status: 201, body: PROJECT };
    await waitFor(() => expect(screen.getByRole("button", { name: "Create workspace" }).hasAttribute("disabled")).toBe(false), WAIT);
    expect(screen.queryByText("This organization name is already taken")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Create workspace" }));
    await waitFor(() => expect(view.hud).toEqual([{ orgName: "example-co", projectName: "example-co-project" }]), WAIT);
    expect(writes(view.requests)).toEqual([
      "POST /v1/organizations",
      "POST /v1/example-co/projects",
      "POST /v1/example-co/projects",
      "PUT /v1/me",
      "PUT /v1/example-co/projects/example-co-project/brand-knowledge/page",
    ]);
    const put = view.requests.find((r) => r.method === "PUT" && r.path === "/v1/me")!;
    expect(put.body).toEqual({ config: { regional: { locale: "en-US" }, lastOrg: ORG, lastProject: PROJECT } });
    expect(view.requests.find((r) => r.path.endsWith("/brand-knowledge/page"))!.body).toEqual({ urls: ["https://www.example.com"] });
    expect(view.store.getSnapshot().brandKitCrawl).toMatchObject({ status: "running", url: "https://www.example.com" });
    expect(sent.filter((e) => e.event.endsWith("created"))).toEqual([
      { event: "Organization created", properties: { organizationId: "42" } },
      { event: "Project created", properties: { projectId: "43" } },
    ]);
  }, 60_000);
  it("counts a workspace made once its steps are through, though telling the hud then throws", async () => {
    let me: Record<string, unknown> = ME;
    const view = renderOnboarding("/onboarding/workspace", {
      "POST /v1/check-title": { body: { busy: false } },
      "GET /v1/me": () => ({ body: me }),
      "POST /v1/organizations": { status: 201, body: ORG },
      "POST /v1/example-co/projects": { status: 201, body: PROJECT },
      "PUT /v1/me": (r) => ((me = { ...me, ...(r.body as object) }), { body: me }),
      "PUT /v1/example-co/projects/example-co-project/brand-knowledge/page": { body: {} },
      "GET /v1/organizations": { body: [ORG] },
    });
    vi.spyOn(shell(), "emitTo").mockImplementation(() => {
      throw new Error("bridge gone");
    });
    await fillWorkspace("Example Co", "example.com");
    const create = screen.getByRole("button", { name: "Create workspace" });
    await waitFor(() => expect(create.hasAttribute("disabled")).toBe(false), WAIT);
    fireEvent.click(create);
    await waitFor(() => expect(view.queries.getMutationCache().getAll().map((m) => m.state.status)).toEqual(["success"]), WAIT);
    expect(screen.queryByText("bridge gone")).toBeNull();
    expect(screen.queryByText("Failed to create workspace. Please try again.")).toBeNull();
    expect(writes(view.requests).filter((w) => w.endsWith("/brand-knowledge/page"))).toHaveLength(1);
    expect(view.store.getSnapshot().onboardingOrgName).toBe("example-co");
  }, 60_000);
});

const ONBOARDED_SCOPE = { ...ME, config: { lastOrg: ORG, lastProject: PROJECT } };
const attributePath = (name: string) => `/v1/example-co/projects/example-co-project/brand-attributes/${name}`;
function brandCloud(values: Record<string, string>, extra: CloudRoutes = {}): CloudRoutes {
  const routes: CloudRoutes = { "GET /v1/me": { body: ONBOARDED_SCOPE }, ...extra };
  for (const name of ["audience", "missions", "products", "competitors"]) routes[`GET ${attributePath(name)}`] = { body: { name, value: values[name] ?? "" } };
  return routes;
}
const FILLED = { audience: "Founders", missions: "Helps teams", products: "Faster calls", competitors: "Per seat" };

describe("the brand intel screen", () => {
  it("looks at the site while anything is blank, and shows the values as text", async () => {
    renderOnboarding("/onboarding/brand-intel", brandCloud({ audience: "<b>Founders</b>" }));
    expect(await screen.findByText("Looking at https://www.example.com now...", undefined, WAIT)).toBeTruthy();
    expect(await screen.findByText("<b>Founders</b>", undefined, WAIT)).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Example Co" })).toBeTruthy();
    expect(screen.getAllByText("Still gathering...")).toHaveLength(3);
  }, 60_000);

  it("says what it found once all four are filled, and saves only what was changed", async () => {
    const saved: unknown[] = [];
    const view = renderOnboarding(
      "/onboarding/brand-intel",
      brandCloud(FILLED, { "PUT /v1/example-co/projects/example-co-project/brand-attributes": (r) => (saved.push(r.body), { body: {} }) }),
    );
    expect(await screen.findByText("Here's what I found about Example Co. Take a quick look before we keep going.", undefined, WAIT)).toBeTruthy();
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Edit details" }));
    let dialog = await screen.findByRole("dialog", { name: "Edit brand details" });
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(saved).toEqual([]);

    await user.click(screen.getByRole("button", { name: "Edit details" }));
    dialog = await screen.findByRole("dialog", { name: "Edit brand details" });
    const audience = within(dialog).getByLabelText("Audience");
    await user.clear(audience);
    await user.type(audience, "Sales teams");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(saved).toEqual([{ attributes: [{ name: "audience", value: "Sales teams" }] }]);
    // Every attribute is read again after a save.
    await waitFor(() => expect(view.requests.filter((r) => r.path === attributePath("competitors")).length).toBeGreaterThanOrEqual(2), WAIT);
  }, 60_000);

  it("keeps the dialog open with the save failure", async () => {
    renderOnboarding("/onboarding/brand-intel", brandCloud(FILLED, { "PUT /v1/example-co/projects/example-co-project/brand-attributes": { status: 500, body: {} } }));
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Edit details" }, WAIT));
    const dialog = await screen.findByRole("dialog", { name: "Edit brand details" });
    await user.type(within(dialog).getByLabelText("Business model"), " plus");
    await user.click(within(dialog).getByRole("button", { name: "Save" }));
    expect(await within(dialog).findByText("Couldn't save your changes. Please try again.", undefined, WAIT)).toBeTruthy();
  }, 60_000);

  it("completes in the cloud first, then tells the daemon and goes home", async () => {
    const sent = recordTelemetry();
    const order: string[] = [];
    const view = renderOnboarding(
      "/onboarding/brand-intel",
      brandCloud(FILLED, {
        "PUT /v1/me": (r) => {
          order.push(`cloud ${JSON.stringify(r.body)} daemon ${view.daemon!.sent.length}`);
          return { body: { ...ONBOARDED_SCOPE, isOnBoarded: true } };
        },
      }),
    );
    fireEvent.click(await screen.findByRole("button", { name: "Let's get started!" }, WAIT));
    await waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/"), WAIT);
    expect(order).toEqual(['cloud {"isOnBoarded":true} daemon 0']);
    expect(view.daemon!.sent).toEqual([{ type: "onboarding:complete" }, { type: "settings:set", key: "onboarding_completed", value: true }]);
    expect(view.store.getSnapshot().onboardingStep).toBe("complete");
    expect(sent.map((e) => e.event)).toContain("Onboarding completed");
  }, 60_000);

  it("tells the daemon nothing when the cloud refuses the completion, and stays", async () => {
    const sent = recordTelemetry();
    const view = renderOnboarding("/onboarding/brand-intel", brandCloud(FILLED, { "PUT /v1/me": { status: 500, body: {} } }));
    fireEvent.click(await screen.findByRole("button", { name: "Let's get started!" }, WAIT));
    expect(await screen.findByText("Couldn't save your changes. Please try again.", undefined, WAIT)).toBeTruthy();
    expect(view.daemon!.sent).toEqual([]);
    expect(screen.getByTestId("path").textContent).toBe("/onboarding/brand-intel");
    expect(view.store.getSnapshot().onboardingStep).not.toBe("complete");
    expect(sent.map((e) => e.event)).not.toContain("Onboarding completed");
  }, 60_000);

  it("logs out through the daemon", async () => {
    const view = renderOnboarding("/onboarding/brand-intel", brandCloud(FILLED));
    fireEvent.click(await screen.findByRole("button", { name: "Log Out" }));
    await waitFor(() => expect(view.daemon!.sent).toEqual([{ type: "auth:logout" }]));
  }, 60_000);
});
