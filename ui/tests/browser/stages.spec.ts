// The settings view's Stages tab against the cloud stand-in: a stage dragged by pointer and one
// moved by keyboard right after it, each saving the whole pipeline renumbered into the profile's
// last project with the rest of the profile kept, the order surviving a reload; no serious or
// critical accessibility finding in either theme.

import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";
import { freshInstall, installBridge } from "./bridge";
import { moveByKey } from "./dragKeys";
import { cloud, mintToken, newUser } from "./cloud";

// Through the sidebar, as a user gets there.
async function openTab(page: Page) {
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Settings", exact: true }).click();
  await page.locator('[data-tab="project:stages"]').first().click();
}

async function openStages(page: Page) {
  const user = newUser();
  const org = `stages-${user.slice(5, 13)}`;
  const lastProject = { name: "main", id: 9, currency: "EUR", dealPipelineSettings: { stages: { "1": { name: "Discovery" }, "2": { name: "Proposal" }, "3": { name: "Negotiation" } } } };
  await cloud.seedUser(user, {
    organizations: [{ name: org, title: "Stages Org", projects: ["main"] }],
    me: { config: { lastOrg: { name: org, title: "Stages Org" }, lastProject, theme: "dark" } },
  });
  const app = { authResolved: true, loggedIn: true, connected: true, authToken: mintToken(user), user: { email: user } };
  await installBridge(page, { label: "main", replies: freshInstall, seed: { app, daemon: true } });
  await page.setViewportSize({ width: 1024, height: 720 });
  await page.goto("/");
  await openTab(page);
  return { user, org, lastProject };
}

const stages = (page: Page) => page.locator(".crm-settings-stage > span");
const handle = (page: Page, name: string) => page.locator(".crm-settings-stage", { hasText: name }).getByRole("button", { name: "Drag to reorder stage" });
// The profile writes that changed the pipeline (the settings view writes the profile for other
// reasons too, the regional preferences among them).
const SEEDED = JSON.stringify({ stages: { "1": { name: "Discovery" }, "2": { name: "Proposal" }, "3": { name: "Negotiation" } } });
const savedPipelines = async (user: string) =>
  (await cloud.requests(user))
    .filter((r) => r.method === "PUT" && r.path === "/v1/me")
    .map((r) => r.body as { config: { lastProject?: { dealPipelineSettings?: unknown } } & Record<string, unknown> })
    .filter((b) => b.config?.lastProject && JSON.stringify(b.config.lastProject.dealPipelineSettings) !== SEEDED);

test("reorders stages by pointer and keyboard, each save renumbered from the latest order, and keeps it after a reload", async ({ page }) => {
  const { user, org, lastProject } = await openStages(page);
  await expect(stages(page)).toHaveText(["Discovery", "Proposal", "Negotiation"]);
  // The rights have arrived once the handles are live.
  await expect(handle(page, "Negotiation")).toBeEnabled();

  for (const scheme of ["dark", "light"] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    const results = await new AxeBuilder({ page }).analyze();
    expect(results.violations.filter((v) => v.impact === "serious" || v.impact === "critical").map((v) => `${scheme}: ${v.id}`)).toEqual([]);
  }

  // Negotiation dragged to the top.
  const from = (await handle(page, "Negotiation").boundingBox())!;
  const to = (await page.locator(".crm-settings-stage", { hasText: "Discovery" }).boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 - 10, { steps: 3 });
  await page.mouse.move(from.x + from.width / 2, to.y + 2, { steps: 12 });
  await page.mouse.up();
  await expect(stages(page)).toHaveText(["Negotiation", "Discovery", "Proposal"]);

  // At once, while that save may still be on its way: Proposal one place up by keyboard.
  const live = page.locator("[id^=DndLiveRegion]");
  await handle(page, "Proposal").focus();
  await page.keyboard.press("Space");
  // Picked up, and over its own place at once.
  await expect(live).toHaveText("Proposal is at position 3 of 3.");
  await moveByKey(page, live, "ArrowUp", "Proposal is at position 3 of 3.", "Proposal is at position 2 of 3.");
  await page.keyboard.press("Space");
  await expect(stages(page)).toHaveText(["Negotiation", "Proposal", "Discovery"]);
  await expect(live).toHaveText("Proposal moved to position 2 of 3.");

  await expect.poll(async () => (await savedPipelines(user)).length).toBe(2);
  const [first, second] = await savedPipelines(user);
  expect(first.config.lastProject).toEqual({ ...lastProject, dealPipelineSettings: { stages: { "1": { name: "Negotiation" }, "2": { name: "Discovery" }, "3": { name: "Proposal" } } } });
  expect(second.config.lastProject).toEqual({ ...lastProject, dealPipelineSettings: { stages: { "1": { name: "Negotiation" }, "2": { name: "Proposal" }, "3": { name: "Discovery" } } } });
  // Everything else in the profile's config went back as it was.
  expect(second.config.lastOrg).toEqual({ name: org, title: "Stages Org" });
  expect(second.config.theme).toBe("dark");

  await page.reload();
  await openTab(page);
  await expect(stages(page)).toHaveText(["Negotiation", "Proposal", "Discovery"]);
});
