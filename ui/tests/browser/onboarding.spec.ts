// A new user's way in against the cloud stand-in: the workspace from a company name and a site
// (a taken name first), the brand intel the stand-in's crawl fills, an unchanged save, and home
// with today's meetings, overdue tasks and active deals; a reload halfway; an onboarded user on
// an onboarding path; thousands of deals on home. No serious or critical accessibility finding in
// either theme and nothing wider than a 1024×720 window.

import { randomUUID } from "node:crypto";
import { expect, test, type Page } from "@playwright/test";
import { freshInstall, installBridge } from "./bridge";
import { checkPage } from "./pageChecks";
import { cloud, daemon, mintToken, newUser } from "./cloud";

// The stand-in's fresh-user addresses begin "newcomer": no organization, not onboarded.
const newcomer = () => `newcomer-${randomUUID().slice(0, 8)}@example.com`;

async function open(page: Page, user: string, path = "/"): Promise<void> {
  const app = { authResolved: true, loggedIn: true, connected: true, authToken: mintToken(user), user: { email: user } };
  await installBridge(page, { label: "main", replies: freshInstall, seed: { app, daemon: true } });
  await page.setViewportSize({ width: 1024, height: 720 });
  await page.goto(path);
}


const writes = async (user: string) =>
  // Searches are POSTs too; they change nothing.
  (await cloud.requests(user)).filter((r) => r.method !== "GET" && r.path !== "/v1/check-title" && !r.path.endsWith("/list")).map((r) => ({ what: `${r.method} ${r.path}`, body: r.body }));

async function createWorkspace(page: Page, name: string, domain: string): Promise<void> {
  await page.getByPlaceholder("Company name").fill(name);
  await page.getByPlaceholder("example.com").fill(domain);
  const create = page.getByRole("button", { name: "Create workspace" });
  await expect(create).toBeEnabled();
  await create.click();
}

test.describe("onboarding", () => {
  test("takes a fresh user from the workspace through brand intel to home", async ({ page }) => {
    // Three pages checked in two themes, and a poll of 10 s for the crawl's results.
    test.setTimeout(180_000);
    const user = newcomer();
    await cloud.seedUser(user, { fresh: true, crawlDelayMs: 1500 });
    await open(page, user);
    await expect(page).toHaveURL(/\/onboarding\/workspace$/);
    await expect(page.getByRole("heading", { name: "Set up your workspace" })).toBeVisible();
    await checkPage(page, "workspace");

    // A name someone else holds, then the user's own.
    await page.getByPlaceholder("Company name").fill("Acme");
    await expect(page.getByText("This organization name is already taken")).toBeVisible();
    await createWorkspace(page, "Example Co", "Example.com");
    await expect(page).toHaveURL(/\/onboarding\/brand-intel$/);
    await expect(page.getByText("Looking at https://www.example.com now...")).toBeVisible();

    const me = (await cloud.account(user)).me as { config: { lastOrg: { name: string; id: number }; lastProject: { name: string } } };
    const org = me.config.lastOrg;
    const project = me.config.lastProject;
    expect(await writes(user)).toEqual([
      // The installation's regional formats, written to the new profile at sign-in.
      { what: "PUT /v1/me", body: { config: { regional: expect.objectContaining({ locale: "en-US" }) } } },
      {
        what: "POST /v1/organizations",
        body: {
          title: "Example Co",
          billingEmailId: user,
          timezoneId: expect.any(String),
          billingType: expect.any(String),
          settings: { fromName: "Example Co", fromEmail: user },
          onboardingDetails: { company_name: "Example Co", company_website: "https://www.example.com" },
        },
      },
      {
        what: `POST /v1/${org.name}/projects`,
        body: { title: "Example Co-project", timezone: expect.any(String), onboardingDetails: { implementIdentify: false }, projectSettings: { timezoneId: expect.any(String), organizationId: org.id } },
      },
      // The whole configuration goes back (the regional formats the page wrote at sign-in among it),
      // with the records as the cloud answered them.
      {
        what: "PUT /v1/me",
        body: {
          config: {
            regional: expect.objectContaining({ locale: "en-US" }),
            lastOrg: expect.objectContaining({ name: org.name, title: "Example Co", onboardingDetails: { company_name: "Example Co", company_website: "https://www.example.com" } }),
            lastProject: expect.objectContaining({ name: project.name, title: "Example Co-project" }),
          },
        },
      },
      { what: `PUT /v1/${org.name}/projects/${project.name}/brand-knowledge/page`, body: { urls: ["https://www.example.com"] } },
    ]);
    const hud = await page.evaluate(() => window.__bridgeEmits.filter((e) => e.event === "hud:org-project-changed"));
    expect(hud).toEqual([{ label: "hud", event: "hud:org-project-changed", payload: { orgName: org.name, projectName: project.name } }]);

    // The crawl fills the attributes; the page asks again every 10 s while one is blank.
    await expect(page.getByText("Here's what I found about Example Co. Take a quick look before we keep going.")).toBeVisible({ timeout: 40_000 });
    await expect(page.getByText("Revenue teams at mid-sized companies that buy from example.com.")).toBeVisible();
    await checkPage(page, "brand intel");

    await page.getByRole("button", { name: "Edit details" }).click();
    const dialog = page.getByRole("dialog", { name: "Edit brand details" });
    await expect(dialog.getByLabel("Audience")).toHaveValue("Revenue teams at mid-sized companies that buy from example.com.");
    await dialog.getByRole("button", { name: "Save" }).click();
    await expect(dialog).toBeHidden();
    expect((await writes(user)).filter((w) => w.what.endsWith("/brand-attributes"))).toEqual([]);

    await page.getByRole("button", { name: "Let's get started!" }).click();
    await expect(page).toHaveURL(/\/$/);
    await expect(page.getByRole("heading", { name: "Home" })).toBeVisible();
    expect((await writes(user)).at(-1)).toEqual({ what: "PUT /v1/me", body: { isOnBoarded: true } });
    const sent = await daemon.sent(page);
    expect(sent.filter((m) => m.type === "onboarding:complete" || m.type === "settings:set")).toEqual([
      { type: "onboarding:complete" },
      { type: "settings:set", key: "onboarding_completed", value: true },
    ]);

    const list = page.getByRole("list", { name: "Today's meetings" });
    await expect(list.getByText("Overnight incident bridge")).toBeVisible();
    await expect(list.getByText("Discovery call with Adatum")).toHaveCount(0);
    await expect(list.getByText("Onboarding kickoff with Litware")).toHaveCount(0);
    const figure = (label: string) => page.locator(".home-figure").filter({ hasText: label }).locator("dd");
    await expect(figure("Meetings today")).toHaveText(/^[1-9]\d*$/);
    await expect(figure("Overdue tasks")).toHaveText(/^[1-9]\d*$/);
    await expect(figure("Active deals")).toHaveText(/^[1-9]\d*$/);
    await checkPage(page, "home");
  });

  test("a reload on either step comes back to the same step", async ({ page }) => {
    const user = newcomer();
    await cloud.seedUser(user, { fresh: true, crawlDelayMs: null });
    await open(page, user, "/meetings");
    await expect(page).toHaveURL(/\/onboarding\/workspace$/);
    await page.reload();
    await expect(page.getByRole("heading", { name: "Set up your workspace" })).toBeVisible();
    await createWorkspace(page, "Reload Co", "reload.example");
    await expect(page).toHaveURL(/\/onboarding\/brand-intel$/);
    await page.reload();
    await expect(page.getByRole("heading", { name: "Your brand intel" })).toBeVisible();
    await expect(page).toHaveURL(/\/onboarding\/brand-intel$/);
    // A crawl that never ends keeps the assistant looking; the workspace step sends back here.
    await expect(page.getByText("Looking at https://www.reload.example now...")).toBeVisible();
    await page.goto("/onboarding/workspace");
    await expect(page).toHaveURL(/\/onboarding\/brand-intel$/);
    expect((await writes(user)).filter((w) => w.what === "POST /v1/organizations")).toHaveLength(1);
  });

  test("an onboarded user on the workspace step is sent home", async ({ page }) => {
    await open(page, newUser(), "/onboarding/workspace");
    await expect(page).toHaveURL(/\/$/);
    await expect(page.getByRole("heading", { name: "Home" })).toBeVisible();
  });

  test("home lists 5,000 deals from the daemon with fewer than 100 cards in the page", async ({ page }) => {
    await open(page, newUser());
    await expect(page.getByRole("heading", { name: "Home" })).toBeVisible();
    const deals = Array.from({ length: 5000 }, (_, i) => ({ id: `d${i}`, name: `Deal ${i + 1}`, stage: "Proposal", accountName: "Northwind", value: 1000 + i }));
    await daemon.deliver(page, { type: "deal:data", deals });
    await page.getByRole("tab", { name: "Deals" }).click();
    await expect(page.getByRole("heading", { name: /Active deals/ })).toContainText("5000");
    await expect(page.getByRole("button", { name: /Deal 1\b/ }).first()).toBeVisible();
    const cards = await page.locator(".home-deal").count();
    expect(cards).toBeGreaterThan(0);
    expect(cards).toBeLessThan(100);
    await page.getByRole("list", { name: "Active deals" }).evaluate((el) => (el.scrollTop = el.scrollHeight));
    await expect(page.getByRole("button", { name: /Deal 5000\b/ })).toBeVisible();
    expect(await page.locator(".home-deal").count()).toBeLessThan(100);
    await checkPage(page, "home deals");
  });
});
