// The organization and project tabs against the cloud stand-in: members with an invitation, a role
// change and a revoked invitation; 5,000 members with only the rows in view drawn; an organization
// switch that keeps the rest of the profile's config and tells the hud; two quick meeting-setting
// changes that both land; a crawled web site turning Active; each page without a serious or
// critical accessibility finding in either theme and nothing wider than 1024×720.

import { expect, test, type Page } from "@playwright/test";
import { cloud } from "./cloud";
import { checkPage } from "./pageChecks";
import { openTab, signIn } from "./settingsPages";

type World = { me: { config: Record<string, { name?: string } | unknown> }; organizations: { name: string; members: { personId: string; roleId: string }[]; projects: Record<string, unknown>[] }[] };
const world = (user: string) => cloud.account(user) as unknown as Promise<World>;

const seed = {
  organizations: [
    { name: "acme", title: "Acme", projects: ["main", "web"] },
    { name: "beta", title: "Beta", projects: ["first", "second"] },
  ],
  members: {
    acme: [
      { personId: "p-olga", name: "Olga Owner", email: "olga@acme.io", roleId: "preset:org:owner" },
      { personId: "p-mia", name: "Mia Member", email: "mia@acme.io", roleId: "preset:org:member" },
    ],
  },
  myRoles: { acme: "preset:org:admin" },
  me: { config: { lastOrg: { name: "acme", title: "Acme" }, regional: { currency: "EUR", dateFormat: "DD/MM/YYYY" }, stages: ["Lead", "Won"] } },
};

const hudEvents = (page: Page) => page.evaluate(() => window.__bridgeEmits.filter((e) => e.event === "hud:org-project-changed"));

test.describe("organization", () => {
  test("invites a member, changes a role and revokes the invitation", async ({ page }) => {
    const { user } = await signIn(page, seed);
    await openTab(page, "organization:members");
    const list = page.getByRole("list", { name: "Members of Acme" });
    await expect(list.getByText("Olga Owner")).toBeVisible();
    await checkPage(page, "members");

    await list.getByRole("combobox", { name: "Change role of Mia Member" }).click();
    await page.getByRole("option", { name: "Viewer" }).click();
    await expect.poll(async () => (await world(user)).organizations[0]!.members.find((m) => m.personId === "p-mia")?.roleId).toBe("preset:org:viewer");

    await page.getByRole("button", { name: "Invite member" }).click();
    const dialog = page.getByRole("dialog", { name: "Invite organization member" });
    await expect(dialog.getByRole("combobox", { name: /Role/ })).toContainText("Member");
    await dialog.getByRole("textbox", { name: /Email/ }).fill("new@acme.io");
    await dialog.getByRole("checkbox", { name: "main" }).click();
    await checkPage(page, "invite");
    await dialog.getByRole("button", { name: "Send invitation" }).click();
    await expect(page.getByText("Invitation sent")).toBeVisible();
    const row = list.getByRole("listitem").filter({ hasText: "new@acme.io" });
    await expect(row.getByText("Pending")).toBeVisible();

    await row.getByRole("button", { name: "Invite options" }).click();
    await page.getByRole("menuitem", { name: "Revoke invite" }).click();
    await page.getByRole("alertdialog", { name: "Revoke invite" }).getByRole("button", { name: "Revoke invite" }).click();
    await expect(row).toHaveCount(0);
    const sent = (await cloud.requests(user)).filter((r) => r.path.startsWith("/v1/acme/invites") && r.method !== "GET");
    expect(sent.map((r) => [r.method, r.status])).toEqual([
      ["POST", 201],
      ["DELETE", 204],
    ]);
    expect(sent[0]!.body).toMatchObject({ email: "new@acme.io", roleId: "preset:org:member", projectInvites: [{ roleId: "preset:project:member" }] });
  });

  test("draws only the rows in view of 5,000 members", async ({ page }) => {
    await signIn(page, { organizations: [{ name: "large", title: "Large", projects: ["main"] }], me: { config: { lastOrg: { name: "large", title: "Large" } } } });
    await openTab(page, "organization:members");
    const list = page.getByRole("list", { name: "Members of Large" });
    await expect(list.getByRole("listitem").first()).toBeVisible();
    expect(await list.getByRole("listitem").first().getAttribute("aria-setsize")).toBe("5001");
    expect(await list.getByRole("listitem").count()).toBeLessThan(40);
    await list.evaluate((el) => (el.scrollTop = el.scrollHeight));
    await expect(list.getByRole("listitem").last()).toHaveAttribute("aria-posinset", "5001");
    await checkPage(page, "5,000 members");
  });

  test("switches organization keeping the rest of the profile's config, and tells the hud", async ({ page }) => {
    const { user } = await signIn(page, seed);
    await openTab(page, "organization:general");
    await checkPage(page, "organization general");
    await page.getByRole("button", { name: "Change organization" }).click();
    await page.getByRole("menuitem", { name: "Beta" }).click();
    await expect(page.locator(".workspace-value").first()).toHaveText("Beta");
    await expect.poll(async () => (await world(user)).me.config).toMatchObject({
      lastOrg: { name: "beta", title: "Beta" },
      lastProject: { name: "first" },
      regional: { currency: "EUR", dateFormat: "DD/MM/YYYY" },
      stages: ["Lead", "Won"],
    });
    await expect.poll(() => hudEvents(page)).toContainEqual({ label: "hud", event: "hud:org-project-changed", payload: { orgName: "beta", projectName: "first" } });
  });
});

test.describe("project", () => {
  test("keeps two quick meeting-setting changes and adds a domain once", async ({ page }) => {
    const { user } = await signIn(page, seed);
    await openTab(page, "project:meetings");
    await page.getByRole("tab", { name: "AI" }).click();
    await checkPage(page, "meetings");
    await page.getByRole("switch", { name: "Talk to Quor" }).click();
    await page.getByRole("switch", { name: "Key Takeaways on Chat" }).click();
    const project = async () => (await world(user)).organizations[0]!.projects.find((p) => p.name === "main")!;
    await expect.poll(async () => (await project()).meetingSettings).toEqual({ chatInteraction: true, sendKeyTakeawaysInChat: true });

    await openTab(page, "project:general");
    await checkPage(page, "project general");
    const field = page.getByRole("textbox", { name: "Add domain" });
    await field.fill("acme.io");
    await field.press("Enter");
    await expect(page.getByRole("list", { name: "Company email domain" }).getByText("acme.io")).toBeVisible();
    await field.fill("ACME.IO");
    await field.press("Enter");
    await expect(field).toHaveValue("");
    await expect.poll(async () => (await project()).companySettings).toEqual({ domains: ["acme.io"] });
    expect((await project()).meetingSettings).toEqual({ chatInteraction: true, sendKeyTakeawaysInChat: true });
  });

  test("a crawled web site shows as one source of 12 pages and turns Active", async ({ page }) => {
    await signIn(page, seed);
    await openTab(page, "project:knowledge-base");
    await expect(page.getByText("No knowledge sources yet. Add one to get started.")).toBeVisible();
    await page.getByRole("button", { name: "Add source" }).click();
    await page.getByRole("menuitem", { name: /Website/ }).click();
    const dialog = page.getByRole("dialog", { name: "Website" });
    await dialog.getByRole("textbox", { name: "Web URL" }).fill("  https://docs.acme.io/start  ");
    await dialog.getByRole("textbox", { name: "Web URL" }).press("Enter");
    await expect(page.getByText("Website added successfully")).toBeVisible();
    const sources = page.getByRole("list", { name: "Knowledge base" });
    const site = sources.getByRole("listitem").filter({ hasText: "docs.acme.io" });
    await expect(site.getByText("12 pages indexed")).toBeVisible();
    await expect(site.getByText(/Pending|Processing/)).toBeVisible();
    await checkPage(page, "knowledge base");
    await expect(site.getByText("Active")).toBeVisible({ timeout: 30_000 });
    await expect(sources.getByRole("listitem")).toHaveCount(1);
  });
});
