// @vitest-environment jsdom
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { toast, Toaster } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { projectsQuery, type Me } from "../../../api/account";
import { pipelineOf } from "../../../api/dealRecords";
import { keys } from "../../../api/keys";
import { organizationTimeZone } from "../../../lib/format/timezone";
import { switchOrganization, switchProject } from "../../../api/scope";
import { createShell } from "../../../shell";
import { on } from "../../../shell/events";
import { renderScreen, type CloudRequest, type CloudRoutes } from "../../../test/renderScreen";
import { KnowledgeBaseTab } from "./KnowledgeBaseTab";
import { MembersTab } from "./MembersTab";
import { OrgGeneralTab } from "./OrgGeneralTab";
import { ProjectGeneralTab } from "./ProjectGeneralTab";
import { ProjectMeetingsTab } from "./ProjectMeetingsTab";

beforeEach(() => {
  // jsdom lays nothing out: the member list gets the height a window would give it.
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("kit-virtual-list") ? 600 : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

const me = { personId: "p-me", emailId: "me@acme.io", config: { lastOrg: { name: "acme", id: 1, title: "Acme" }, lastProject: { name: "main", id: 7 }, regional: { currency: "EUR" }, stages: ["a"] } };
const rights = (role = "preset:project:owner", orgRole = "preset:org:admin") => ({
  orgPermissions: [{ orgName: "acme", roleId: orgRole }],
  projectPermissions: [{ orgName: "acme", projectName: "main", roleId: role }],
});
const base = (more: CloudRoutes = {}, role?: string): CloudRoutes => ({ "GET /v1/me": { body: me }, "GET /v1/myself": { body: rights(role) }, ...more });
const writes = (requests: CloudRequest[]) => requests.filter((r) => r.method !== "GET");

describe("members", () => {
  const members = [
    { personId: "p-me", name: "Me", email: "me@acme.io", roleId: "preset:org:admin" },
    { personId: "p-own", name: "Olga", email: "o@acme.io", roleId: "preset:org:owner" },
    { personId: "p-adm", name: "Abe", email: "a@acme.io", roleId: "preset:org:admin" },
    { personId: "p-mem", name: "Mia", email: "m@acme.io", roleId: "preset:org:member" },
    { personId: "p-view", name: "Vic", email: "v@acme.io", roleId: "preset:org:viewer" },
  ];
  const roles = [
    { id: "preset:org:owner", name: "Owner" },
    { id: "preset:org:admin", name: "Admin" },
    { id: "preset:org:member", name: "Member" },
    { id: "preset:org:viewer", name: "Viewer" },
  ];
  const cloud = () =>
    base({
      "GET /v1/acme/members": { body: { members } },
      "GET /v1/acme/roles": (r) => ({ body: r.search.includes("project") ? [{ id: "preset:project:member", name: "Member" }, { id: "preset:project:admin", name: "Admin" }] : { roles } }),
      "GET /v1/acme/invites": { body: [{ id: "i1", email: "zed@x.io", roleId: "preset:org:member", status: "pending" }, { id: "i2", email: "amy@x.io", roleId: "preset:org:admin", status: "pending" }, { id: "i3", email: "old@x.io", roleId: "preset:org:member", status: "accepted" }] },
      "GET /v1/acme/projects": { body: { _embedded: { projects: [{ id: 7, name: "main", title: "Main" }, { id: "9", name: "web", title: "Website" }, { id: "x", name: "odd" }] } } },
      "PATCH /v1/acme/members/p-mem/role": { body: {} },
      "DELETE /v1/acme/invites/i1": { status: 204 },
      "POST /v1/acme/invites": { status: 201, body: {} },
    });

  it("gives an administrator role selection and removal for members and viewers only, invitations after", async () => {
    renderScreen(<MembersTab />, { cloud: cloud() });
    const list = await screen.findByRole("list", { name: "Members of Acme" });
    const rows = await within(list).findAllByRole("listitem");
    expect(rows.map((r) => r.querySelector(".workspace-truncate")?.textContent)).toEqual(["Olga", "Abe", "Me", "Mia", "Vic", "amy@x.io", "zed@x.io"]);
    const row = (name: string) => rows.find((r) => r.textContent?.includes(name))!;
    for (const name of ["Olga", "Abe", "Me"]) {
      expect(within(row(name)).queryByRole("combobox")).toBeNull();
      expect(within(row(name)).queryByRole("button", { name: /Remove/ })).toBeNull();
    }
    expect(within(row("Olga")).getByText("Owner")).toBeTruthy();
    expect(within(row("Abe")).getByText("Admin")).toBeTruthy();
    for (const name of ["Mia", "Vic"]) {
      expect(within(row(name)).getByRole("combobox", { name: `Change role of ${name}` })).toBeTruthy();
      expect(within(row(name)).getByRole("button", { name: `Remove ${name}` })).toBeTruthy();
    }
    expect(within(row("zed@x.io")).getByRole("button", { name: "Invite options" })).toBeTruthy();
    expect(within(row("amy@x.io")).queryByRole("button", { name: "Invite options" })).toBeNull();
    expect(screen.queryByText("old@x.io")).toBeNull();
  });

  it("invites with the roles no stronger than the user's, checking the form on every change", async () => {
    const view = renderScreen(
      <>
        <Toaster />
        <MembersTab />
      </>,
      { cloud: cloud() },
    );
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Invite member" }));
    const dialog = await screen.findByRole("dialog", { name: "Invite organization member" });
    expect(within(dialog).getByText("They'll receive an email invitation to join Acme")).toBeTruthy();
    const role = await within(dialog).findByRole("combobox", { name: /Role/ });
    expect(role.textContent).toContain("Member");
    await user.click(role);
    const offered = (await screen.findAllByRole("option")).map((o) => o.textContent);
    expect(offered).toEqual(["Admin", "Member", "Viewer"]);
    await user.keyboard("{Escape}");
    const email = within(dialog).getByRole("textbox", { name: /Email/ });
    await user.type(email, "ada@");
    await within(dialog).findByText("Enter a valid email address");
    await user.clear(email);
    await within(dialog).findByText("Email address is required");
    await user.type(email, "ada@lovelace.io");
    await user.click(within(dialog).getByRole("button", { name: "Send invitation" }));
    await within(dialog).findByText("Select at least one project");
    expect(within(dialog).queryByText("odd")).toBeNull();
    await user.type(within(dialog).getByRole("searchbox", { name: "Search projects..." }), "WEB");
    expect(within(dialog).queryByText("Main")).toBeNull();
    await user.click(within(dialog).getByRole("checkbox", { name: "Website" }));
    await user.click(within(dialog).getByRole("button", { name: "Send invitation" }));
    await screen.findByText("Invitation sent");
    expect(writes(view.requests).map((r) => r.body)).toEqual([{ email: "ada@lovelace.io", roleId: "preset:org:member", projectInvites: [{ projectId: 9, roleId: "preset:project:member" }] }]);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("changes a role and revokes an invitation, refetching what changed", async () => {
    const view = renderScreen(<MembersTab />, { cloud: cloud() });
    const user = userEvent.setup();
    const list = await screen.findByRole("list", { name: "Members of Acme" });
    await user.click(await within(list).findByRole("combobox", { name: "Change role of Mia" }));
    await user.click(await screen.findByRole("option", { name: "Viewer" }));
    await waitFor(() => expect(writes(view.requests).map((r) => [r.method, r.path, r.body])).toEqual([["PATCH", "/v1/acme/members/p-mem/role", { roleId: "preset:org:viewer" }]]));
    await waitFor(() => expect(view.requests.filter((r) => r.path === "/v1/acme/members")).toHaveLength(2));
    await user.click(within(list).getByRole("button", { name: "Invite options" }));
    await user.click(await screen.findByRole("menuitem", { name: "Revoke invite" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Revoke invite" });
    expect(within(confirm).getByText(/invitation sent to zed@x\.io/)).toBeTruthy();
    await user.click(within(confirm).getByRole("button", { name: "Revoke invite" }));
    await waitFor(() => expect(view.requests.filter((r) => r.path === "/v1/acme/invites" && r.method === "GET")).toHaveLength(2));
  });
});

describe("the project record", () => {
  const project = () => ({ id: 7, name: "main", title: "Main", companySettings: { domains: ["acme.io"], defaultProjectLevel: "member" }, meetingSettings: { retention: { value: 90, unit: "Days" }, chatInteraction: true, voiceInteraction: true } });
  // A cloud that keeps what it is sent, answering slowly so that changes overlap.
  const keeping = () => {
    let record: Record<string, unknown> = project();
    const routes = base({
      "GET /v1/acme/projects/main": () => ({ body: record }),
      "GET /v1/acme/projects": { body: [{ id: 7, name: "main", title: "Main" }] },
      "PUT /v1/acme/projects/main": async (r) => {
        await new Promise((resolve) => setTimeout(resolve, 30));
        record = r.body as Record<string, unknown>;
        return { body: record };
      },
    });
    return { routes, current: () => record };
  };

  it("keeps two quick meeting changes, each write built on the one before", async () => {
    const cloud = keeping();
    const view = renderScreen(<ProjectMeetingsTab />, { cloud: cloud.routes });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("tab", { name: "AI" }));
    const talk = await screen.findByRole("switch", { name: "Talk to Quor" });
    await user.click(talk);
    await user.click(screen.getByRole("switch", { name: "Key Takeaways on Chat" }));
    await waitFor(() => expect(writes(view.requests)).toHaveLength(2));
    await waitFor(() => expect(cloud.current().meetingSettings).toEqual({ retention: { value: 90, unit: "Days" }, chatInteraction: false, voiceInteraction: false, sendKeyTakeawaysInChat: true }));
    expect(cloud.current().companySettings).toEqual(project().companySettings);
  });

  it("turning auto-delete off and on writes null, then the period last chosen again", async () => {
    const cloud = keeping();
    const view = renderScreen(<ProjectMeetingsTab />, { cloud: cloud.routes });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("tab", { name: "Recording" }));
    await user.click(await screen.findByRole("combobox", { name: "Retention period" }));
    await user.click(await screen.findByRole("option", { name: "7 days" }));
    const auto = await screen.findByRole("switch", { name: "Auto Delete Meeting" });
    await user.click(auto);
    expect(screen.queryByRole("combobox", { name: "Retention period" })).toBeNull();
    await user.click(auto);
    expect((await screen.findByRole("combobox", { name: "Retention period" })).textContent).toContain("7 days");
    const periods = () => writes(view.requests).map((r) => (r.body as { meetingSettings: { retention: unknown } }).meetingSettings.retention);
    await waitFor(() => expect(periods()).toEqual([{ value: 7, unit: "Days" }, null, { value: 7, unit: "Days" }]));
  });

  it("disables every project control without the edit right", async () => {
    renderScreen(<ProjectMeetingsTab />, { cloud: base({ "GET /v1/acme/projects/main": { body: project() } }, "preset:project:member") });
    await screen.findByText("Only project owners and admins can change these settings.");
    const user = userEvent.setup();
    await user.click(screen.getByRole("tab", { name: "AI" }));
    expect((await screen.findByRole("switch", { name: "Talk to Quor" })).hasAttribute("disabled")).toBe(true);
  });

  it("adds a domain unless it is listed in another case, and refuses to delete the only project", async () => {
    const cloud = keeping();
    const view = renderScreen(<ProjectGeneralTab />, { cloud: cloud.routes });
    const user = userEvent.setup();
    // By text: role queries over the zone list's 400 options are slow in jsdom.
    await waitFor(() => expect(document.querySelector('ul[aria-label="Company email domain"]')?.textContent).toBe("acme.io"));
    const field = screen.getByRole("textbox", { name: "Add domain" });
    await user.type(field, " ACME.io {Enter}");
    expect((field as HTMLInputElement).value).toBe("");
    await user.type(field, "acme.dev{Enter}");
    await waitFor(() => expect(cloud.current().companySettings).toEqual({ domains: ["acme.io", "acme.dev"], defaultProjectLevel: "member" }));
    expect(writes(view.requests)).toHaveLength(1);
    await screen.findByText("This is your only project. Create another project before deleting this one.");
    expect(screen.getByRole("button", { name: "Delete project" }).hasAttribute("disabled")).toBe(true);
  });
});

describe("the switches", () => {
  // Records as the cloud lists them, with more than a name: a time zone, pipeline settings.
  const beta = { id: 2, name: "beta", title: "Beta", timezoneId: "Asia/Tokyo", billingType: "self_serve" };
  const first = { id: 30, name: "first", title: "First", dealPipelineSettings: { stages: { "1": { name: "Custom" } } } };
  const second = { id: 31, name: "second", currency: "JPY" };

  it("keep the rest of the profile's config, write the whole records, and tell the hud", async () => {
    const put: unknown[] = [];
    const view = renderScreen(<div />, {
      cloud: base({
        "GET /v1/beta/projects": { body: [first, second] },
        "PUT /v1/me": (r) => (put.push(r.body), { body: r.body }),
      }),
    });
    const events: unknown[] = [];
    on(createShell(view.host.window("hud")), "hud:org-project-changed", (p) => void events.push(p));
    view.queries.setQueryData(keys.me(), me);
    await switchOrganization(view.queries, beta);
    expect(put).toEqual([{ config: { ...me.config, lastOrg: beta, lastProject: first } }]);
    expect((view.queries.getQueryData(keys.me()) as typeof me).config.regional).toEqual({ currency: "EUR" });
    await switchProject(view.queries, second);
    expect(put[1]).toEqual({ config: { ...me.config, lastOrg: beta, lastProject: second } });
    await waitFor(() => expect(events).toEqual([{ orgName: "beta", projectName: "first" }, { orgName: "beta", projectName: "second" }]));
  });

  it("to an organization in Tokyo: the profile carries its zone and the project tab shows it", async () => {
    let profile: Record<string, unknown> = me;
    const view = renderScreen(
      <>
        <OrgGeneralTab />
        <ProjectGeneralTab />
      </>,
      {
        cloud: base({
          "GET /v1/me": () => ({ body: profile }),
          "GET /v1/organizations": { body: [{ id: 1, name: "acme", title: "Acme", timezoneId: "Europe/Berlin" }, beta] },
          "GET /v1/acme/projects": { body: [{ id: 7, name: "main", title: "Main" }] },
          "GET /v1/beta/projects": { body: [first] },
          "GET /v1/beta/projects/first": { body: first },
          "PUT /v1/me": (r) => ((profile = { ...profile, ...(r.body as object) }), { body: profile }),
        }),
      },
    );
    const user = userEvent.setup();
    const button = await screen.findByRole<HTMLButtonElement>("button", { name: "Change organization" });
    await waitFor(() => expect(button.disabled).toBe(false));
    await user.click(button);
    await user.click(await screen.findByRole("menuitem", { name: "Beta" }));
    await waitFor(() => expect(view.requests.find((r) => r.method === "PUT" && r.path === "/v1/me")).toBeTruthy());
    const sent = view.requests.find((r) => r.method === "PUT" && r.path === "/v1/me")!.body as { config: { lastOrg: unknown } };
    expect(sent.config.lastOrg).toEqual(beta);
    await waitFor(() => expect(screen.getByRole("combobox", { name: /Timezone/ }).textContent).toBe("Asia/Tokyo"));
    expect(organizationTimeZone((view.queries.getQueryData(keys.me()) as Me).config as { lastOrg?: { timezoneId?: unknown } })).toBe("Asia/Tokyo");
  });

  it("to another project and back keeps the first one's pipeline stages", async () => {
    const put: { config: { lastProject: unknown } }[] = [];
    const view = renderScreen(<div />, { cloud: base({ "GET /v1/beta/projects": { body: [first, second] }, "PUT /v1/me": (r) => (put.push(r.body as never), { body: r.body }) }) });
    view.queries.setQueryData(keys.me(), { ...me, config: { ...me.config, lastOrg: beta, lastProject: first } });
    await switchProject(view.queries, second);
    const listed = await view.queries.fetchQuery(projectsQuery("beta"));
    await switchProject(view.queries, listed[0]!);
    expect(put.map((p) => p.config.lastProject)).toEqual([second, first]);
    expect(pipelineOf((view.queries.getQueryData(keys.me()) as Me).config!.lastProject).map((s) => s.name)).toEqual(["Custom"]);
  });

  it("start the organization's brand crawl once the profile is written, before the new lists are asked for and the hud is told", async () => {
    const view = renderScreen(<div />, {
      cloud: base({
        "GET /v1/beta/projects": { body: [{ id: 30, name: "first", title: "First" }] },
        "PUT /v1/me": (r) => ({ body: r.body }),
        "PUT /v1/beta/projects/first/brand-knowledge/page": { body: {} },
      }),
    });
    const events: unknown[] = [];
    on(createShell(view.host.window("hud")), "hud:org-project-changed", (p) => void events.push(p));
    view.queries.setQueryData(keys.me(), me);
    // What had happened when the caller heard of the crawl.
    const told = vi.fn(() => ({ profileWritten: view.requests.some((r) => r.method === "PUT" && r.path === "/v1/me"), hudTold: events.length, listsAsked: view.requests.some((r) => r.path === "/v1/beta/members") }));
    await switchOrganization(view.queries, { id: 2, name: "beta", title: "Beta", website: " https://beta.io " }, { onCrawlStarted: told });
    expect(told.mock.results.map((r) => r.value)).toEqual([{ profileWritten: true, hudTold: 0, listsAsked: false }]);
    await waitFor(() => expect(view.requests.find((r) => r.path.endsWith("/brand-knowledge/page"))?.body).toEqual({ urls: ["https://beta.io"] }));
    await waitFor(() => expect(events).toEqual([{ orgName: "beta", projectName: "first" }]));
  });
});

describe("the switch menus", () => {
  it.each([
    ["organization", <OrgGeneralTab key="o" />, "Change organization", "Acme", "Beta"],
    ["project", <ProjectGeneralTab key="p" />, "Change project", "Main", "Website"],
  ])("check the %s in use, and choosing it again writes nothing", async (_, tab, menu, current, other) => {
    const view = renderScreen(tab, {
      cloud: base({
        "GET /v1/organizations": { body: [{ id: 1, name: "acme", title: "Acme" }, { id: 2, name: "beta", title: "Beta" }] },
        "GET /v1/acme/projects": { body: [{ id: 7, name: "main", title: "Main" }, { id: 9, name: "web", title: "Website" }] },
        "GET /v1/acme/projects/main": { body: { id: 7, name: "main", title: "Main" } },
        "GET /v1/beta/projects": { body: [{ id: 30, name: "first", title: "First" }] },
      }),
    });
    const user = userEvent.setup();
    const open = async () => {
      const button = await screen.findByRole<HTMLButtonElement>("button", { name: menu });
      // Live once the list it offers has come.
      await waitFor(() => expect(button.disabled).toBe(false));
      await user.click(button);
    };
    await open();
    expect((await screen.findByRole("menuitem", { name: current })).getAttribute("aria-current")).toBe("true");
    expect(screen.getByRole("menuitem", { name: other }).hasAttribute("aria-current")).toBe(false);
    await user.click(screen.getByRole("menuitem", { name: current }));
    await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    expect(writes(view.requests)).toEqual([]);
  });
});

describe("the knowledge base", () => {
  it("shows a 12-page site as one source and deletes every page of it", async () => {
    let entries = Array.from({ length: 12 }, (_, i) => ({ id: `k${i}`, status: "active" }));
    const routes: CloudRoutes = base({
      "GET /v1/acme/projects/main/brand-knowledge": () => ({ body: { knowledgeList: entries, knowledgeGroups: entries.length ? [{ type: "subdomain", url: "https://docs.acme.io", entries }] : [] } }),
    });
    for (let i = 0; i < 12; i++) routes[`DELETE /v1/acme/projects/main/brand-knowledge/k${i}`] = () => ((entries = entries.filter((e) => e.id !== `k${i}`)), { status: 204 });
    const view = renderScreen(<KnowledgeBaseTab />, { cloud: routes });
    const user = userEvent.setup();
    const list = await screen.findByRole("list", { name: "Knowledge base" });
    expect(within(list).getAllByRole("listitem")).toHaveLength(1);
    expect(within(list).getByText("docs.acme.io")).toBeTruthy();
    expect(within(list).getByText("12 pages indexed")).toBeTruthy();
    await user.click(within(list).getByRole("button", { name: "Delete docs.acme.io" }));
    await screen.findByText("No knowledge sources yet. Add one to get started.");
    expect(writes(view.requests)).toHaveLength(12);
  });

  it("sends one DELETE however often the button is pressed while it runs", async () => {
    let answer: (() => void) | undefined;
    const view = renderScreen(<KnowledgeBaseTab />, {
      cloud: base({
        "GET /v1/acme/projects/main/brand-knowledge": { body: { knowledgeList: [{ id: 5, name: "Guide.pdf", status: "active" }] } },
        "DELETE /v1/acme/projects/main/brand-knowledge/5": () => new Promise((done) => (answer = () => done({ status: 204 }))),
      }),
    });
    const user = userEvent.setup();
    const button = await screen.findByRole("button", { name: "Delete Guide.pdf" });
    await user.click(button);
    await waitFor(() => expect(answer).toBeDefined());
    await user.click(button);
    await user.click(button);
    expect(writes(view.requests)).toHaveLength(1);
    expect(button.getAttribute("aria-busy")).toBe("true");
    answer!();
    await waitFor(() => expect(button.hasAttribute("aria-busy")).toBe(false));
  });

  it.each([
    ["with the server's words", { errors: [{ message: "Knowledge is locked" }] }, "Knowledge is locked"],
    ["with the tab's own text when the server gives none", {}, "Something went wrong. Please try again."],
  ])("tells of a failing 12-page delete once, %s", async (_, body, text) => {
    toast.dismiss();
    const entries = Array.from({ length: 12 }, (_, i) => ({ id: `k${i}`, status: "active" }));
    const routes: CloudRoutes = base({
      "GET /v1/acme/projects/main/brand-knowledge": { body: { knowledgeList: entries, knowledgeGroups: [{ type: "subdomain", url: "https://docs.acme.io", entries }] } },
    });
    for (let i = 0; i < 12; i++) routes[`DELETE /v1/acme/projects/main/brand-knowledge/k${i}`] = { status: 500, body };
    const view = renderScreen(
      <>
        <Toaster />
        <KnowledgeBaseTab />
      </>,
      { cloud: routes },
    );
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Delete docs.acme.io" }));
    await waitFor(() => expect(writes(view.requests)).toHaveLength(12));
    expect(await screen.findByText(text)).toBeTruthy();
    await waitFor(() => expect(screen.getByRole("button", { name: "Delete docs.acme.io" }).hasAttribute("aria-busy")).toBe(false));
    expect([...document.querySelectorAll("[data-sonner-toast]")].map((e) => e.textContent)).toEqual([text]);
    expect(document.body.textContent).not.toContain("HTTP 500");
  });

  it("shows a failed website add in the server's words or its own, never the client's text with the address", async () => {
    renderScreen(
      <>
        <Toaster />
        <KnowledgeBaseTab />
      </>,
      { cloud: base({ "GET /v1/acme/projects/main/brand-knowledge": { body: { knowledgeList: [] } }, "PUT /v1/acme/projects/main/brand-knowledge/page": { status: 502, body: {} } }) },
    );
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Add source" }));
    await user.click(await screen.findByRole("menuitem", { name: /Website/ }));
    await user.type(await screen.findByRole("textbox", { name: "Web URL" }), "https://acme.io{Enter}");
    expect(await screen.findByText("Failed to add website. Please try again.")).toBeTruthy();
    expect(document.body.textContent).not.toContain("/brand-knowledge/page");
  });
});
