// The accounts, users, deals and tasks screens against the cloud stand-in's seeded CRM: lists,
// paging, search, the drawers' bodies, a drag between stages and one onto its own column, a
// refused move, a completed task; no serious or critical accessibility finding in either theme
// and nothing wider than a 1024×720 window.

import { expect, test, type Page } from "@playwright/test";
import { freshInstall, installBridge } from "./bridge";
import { checkPage } from "./pageChecks";
import { cloud, mintToken, newUser } from "./cloud";
import { moveByKey } from "./dragKeys";

type Seen = Awaited<ReturnType<typeof cloud.requests>>[number];

const SCREENS: Record<string, string> = { "/accounts": "Accounts", "/users": "Users", "/deals": "Deals", "/tasks": "Tasks" };

// Through the sidebar, as a user gets there: the shell opens on home.
const openScreen = (page: Page, path: string) => page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: SCREENS[path], exact: true }).click();

async function signIn(page: Page, path: string): Promise<{ user: string; base: string }> {
  const user = newUser();
  const token = mintToken(user);
  const app = { authResolved: true, loggedIn: true, connected: true, authToken: token, user: { email: user } };
  await installBridge(page, { label: "main", replies: freshInstall, seed: { app, daemon: true } });
  await page.setViewportSize({ width: 1024, height: 720 });
  await page.goto("/");
  await openScreen(page, path);
  const org = user.split("@")[0]!.toLowerCase().replace(/[^a-z0-9]+/g, "-");
  return { user, base: `/v1/${org}/projects/main` };
}

const seen = async (user: string, method: string, path: string): Promise<Seen[]> =>
  (await cloud.requests(user)).filter((r) => r.method === method && r.path.startsWith(path));


test.describe("accounts and users", () => {
  test("lists the seeded accounts, pages on scroll, searches, opens one with its users and deals", async ({ page }) => {
    const { user, base } = await signIn(page, "/accounts");
    await expect(page.getByRole("button", { name: /Account 001/ })).toBeVisible();
    await checkPage(page, "accounts");
    const list = page.getByRole("list", { name: "Accounts" });
    await list.evaluate((el) => (el.scrollTop = el.scrollHeight));
    await expect.poll(async () => (await seen(user, "POST", `${base}/profile-lists/accounts`)).length).toBeGreaterThanOrEqual(2);
    expect(await list.getByRole("listitem").count()).toBeLessThanOrEqual(25);

    await page.getByRole("searchbox", { name: "Search accounts..." }).fill(" Account 042 ");
    await expect(page.getByRole("button", { name: /Account 042/ })).toBeVisible();
    const searches = (await seen(user, "POST", `${base}/profile-lists/accounts`)).map((r) => new URLSearchParams((r as Seen & { query: string }).query).get("searchTerm"));
    expect(searches.filter(Boolean)).toEqual(["Account 042"]);

    await page.getByRole("button", { name: /Account 042/ }).click();
    await expect(page.getByRole("heading", { name: "Account 042" })).toBeVisible();
    await checkPage(page, "account detail");
    await page.getByRole("tab", { name: "Users" }).click();
    await expect(page.getByRole("button", { name: /@account42\.example\.com/ }).first()).toBeVisible();
    await page.getByRole("tab", { name: "Deals" }).click();
    await expect(page.getByText(/Deal \d+|No deals found/).first()).toBeVisible();
  });

  test("creates an account and a user with the bodies the cloud expects", async ({ page }) => {
    const { user, base } = await signIn(page, "/accounts");
    await page.getByRole("button", { name: "Add account" }).click();
    const drawer = page.getByRole("dialog", { name: "Create Account" });
    await drawer.getByLabel("Account Name").fill("Zenith Labs");
    await drawer.getByLabel("Domain").fill("Zenith.IO");
    await checkPage(page, "create account");
    await drawer.getByRole("button", { name: "Create" }).click();
    await expect(drawer).toBeHidden();
    await expect(page.getByRole("button", { name: /Zenith Labs/ })).toBeVisible();
    expect((await seen(user, "POST", `${base}/accounts/create`)).map((r) => r.body)).toEqual([{ account_name: "Zenith Labs", account_domain: "zenith.io" }]);

    await openScreen(page, "/users");
    await expect(page.getByRole("button", { name: "Collapse Account 001" })).toBeVisible();
    await checkPage(page, "users");
    await page.getByRole("button", { name: "Add user" }).click();
    const userDrawer = page.getByRole("dialog", { name: "Create User" });
    await userDrawer.getByLabel("Name").fill("Nova Quinn");
    await userDrawer.getByLabel("Email").fill("nova@zenith.io");
    await userDrawer.getByRole("button", { name: "Create" }).click();
    await expect(userDrawer).toBeHidden();
    expect((await seen(user, "POST", `${base}/users/create`)).map((r) => r.body)).toEqual([{ name: "Nova Quinn", email: "nova@zenith.io" }]);
    await expect(page.getByRole("button", { name: /Nova Quinn/ })).toBeVisible();
  });
});

test.describe("the deal board", () => {
  const card = (page: Page, name: string) => page.locator(`.deal-card-main[aria-label="${name}"]`);
  const column = (page: Page, stage: string) => page.locator(`.deal-column[data-stage="${stage}"]`);

  async function drag(page: Page, name: string, stage: string) {
    // The board scrolls sideways (a keyboard move scrolls it too): back to its start, where the
    // first columns are in view.
    await page.locator(".deal-board").evaluate((el) => (el.scrollLeft = 0));
    // Where the card is once the board has stopped moving: the same box read twice in a row.
    let last = "";
    await expect
      .poll(async () => {
        const box = JSON.stringify(await card(page, name).boundingBox());
        const still = box === last;
        last = box;
        return still;
      })
      .toBe(true);
    const to = (await column(page, stage).boundingBox())!;
    // The press goes where the card is at that moment (a late answer of the cloud can still move
    // it), and each later step once the board has announced the one before.
    const live = page.locator("[id^=DndLiveRegion]");
    await card(page, name).hover();
    await page.mouse.down();
    const from = (await card(page, name).boundingBox())!;
    await page.mouse.move(from.x + from.width / 2 + 10, from.y + from.height / 2, { steps: 3 });
    await expect(live).toHaveText(new RegExp(`^(Picked up ${name}\\.|${name} is over .+\\.)$`));
    await page.mouse.move(to.x + to.width / 2, to.y + 60, { steps: 10 });
    let nudge = 0;
    await expect
      .poll(async () => {
        await page.mouse.move(to.x + to.width / 2 + (nudge++ % 2), to.y + 60);
        return live.textContent();
      })
      .toBe(`${name} is over ${stage}.`);
    await page.mouse.up();
  }

  test("shows the pipeline's columns; a dragged deal stays moved after a reload; its own column sends nothing", async ({ page }) => {
    const { user, base } = await signIn(page, "/deals");
    await expect(column(page, "Discovery")).toBeVisible();
    const stages = await page.locator(".deal-column").evaluateAll((cols) => cols.map((c) => c.getAttribute("data-stage")));
    expect(stages).toEqual(["Discovery", "Proposal", "Negotiation", "Closed Won", "Closed Lost", "Legal Review", "Unknown"]);
    await checkPage(page, "deals", ".deal-board");

    await drag(page, "Deal 2", "Discovery");
    await page.waitForTimeout(500);
    expect(await seen(user, "PUT", `${base}/deals/`)).toEqual([]);

    await drag(page, "Deal 2", "Negotiation");
    await expect(column(page, "Negotiation").locator('[aria-label="Deal 2"]')).toBeVisible();
    await expect.poll(async () => (await seen(user, "PUT", `${base}/deals/deal-2`)).map((r) => r.body)).toEqual([{ attributesValues: { stageId: "3" } }]);
    await page.reload();
    await openScreen(page, "/deals");
    await expect(column(page, "Negotiation").locator('[aria-label="Deal 2"]')).toBeVisible();
  });

  test("moves a deal by keyboard, and puts it back when the cloud answers 500", async ({ page }) => {
    const { user, base } = await signIn(page, "/deals");
    await expect(card(page, "Deal 4")).toBeVisible();
    await card(page, "Deal 4").focus();
    // Each key once the board has announced the one before, as a screen reader user hears it.
    const live = page.locator("[id^=DndLiveRegion]");
    await page.keyboard.press("Space");
    await expect(live).toHaveText("Deal 4 is over Proposal.");
    await moveByKey(page, live, "ArrowRight", "Deal 4 is over Proposal.", "Deal 4 is over Negotiation.");
    await page.keyboard.press("Space");
    await expect(column(page, "Negotiation").locator('[aria-label="Deal 4"]')).toBeVisible();
    await expect.poll(async () => (await seen(user, "PUT", `${base}/deals/deal-4`)).length).toBe(1);

    await cloud.fault({ user, method: "PUT", path: `${base}/deals/deal-5`, kind: "status", status: 500, times: 1 });
    await drag(page, "Deal 5", "Discovery");
    await expect.poll(async () => (await seen(user, "PUT", `${base}/deals/deal-5`)).map((r) => r.status)).toEqual([500]);
    await expect(page.getByText("Couldn't move the deal to that stage. Please try again.")).toBeVisible();
    await expect(column(page, "Proposal").locator('[aria-label="Deal 5"]')).toBeVisible();
  });
});

test.describe("tasks", () => {
  test("shows the due sections, completes a task, and creates one", async ({ page }) => {
    const { user, base } = await signIn(page, "/tasks");
    for (const s of ["Overdue", "Due today", "Upcoming"]) await expect(page.getByRole("heading", { name: new RegExp(`^${s}`) })).toBeVisible();
    await checkPage(page, "tasks");
    const box = page.getByRole("checkbox", { name: "Mark Prepare the demo complete" });
    await box.click();
    await expect(page.getByRole("checkbox", { name: "Mark Prepare the demo open" })).toBeChecked();
    await expect.poll(async () => (await seen(user, "PUT", `${base}/tasks`)).map((r) => r.body)).toEqual([{ ids: ["task-4"], status: "completed" }]);

    await page.getByRole("button", { name: "Add task" }).click();
    const drawer = page.getByRole("dialog", { name: "Create Task" });
    await drawer.getByLabel("Title").fill("Send the pricing");
    const choose = async (label: string, option: string) => {
      await drawer.getByRole("combobox", { name: label }).click();
      await page.getByRole("option", { name: option, exact: true }).click();
    };
    await choose("Type", "Email");
    await choose("Associated With", "Ana Moreau 1");
    await choose("Assigned To", "Sam Ortiz");
    await checkPage(page, "create task");
    await drawer.getByRole("button", { name: "Create" }).click();
    await expect(drawer).toBeHidden();
    const [created] = (await seen(user, "POST", `${base}/tasks`)).filter((r) => r.path === `${base}/tasks`);
    expect(created!.body).toMatchObject({ title: "Send the pricing", taskType: "email", priority: "medium", assignedTo: 102 });
    await expect(page.getByRole("button", { name: /Send the pricing/ })).toBeVisible();
  });
});
