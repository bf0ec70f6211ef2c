// The deal board beside the stand-in daemon, over the page's real socket client: a daemon that has
// not synced yet leaves "deal:fetch" unanswered, and the board must still show and move the
// cloud's deals; the deals the daemon sends later take the board over.

import { expect, test, type Page } from "@playwright/test";
import { cloud, mintToken, newUser } from "./cloud";
import { openWithDaemon as open, StandIn, type ConnectionRecord } from "./daemon";
import { moveByKey } from "./dragKeys";

// One stand-in at a time: the page's security policy admits only the daemon's fixed ports.
test.describe.configure({ mode: "default" });

let daemon: StandIn | undefined;
test.afterEach(async () => {
  await daemon?.stop();
  daemon = undefined;
});

const SYNCED = { id: "deal-1", name: "Synced renewal", stage: "Discovery", accountName: "Analytical Engines", value: 48000, createdAtMs: 1 };

const card = (page: Page, name: string) => page.locator(`.deal-card-main[aria-label="${name}"]`);
const column = (page: Page, stage: string) => page.locator(`.deal-column[data-stage="${stage}"]`);
const sent = (cs: ConnectionRecord[], dir: "in" | "out", type: string) =>
  cs.filter((c) => c.authed).flatMap((c) => c.frames.filter((f) => f.dir === dir && f.message.type === type));

test("a daemon that leaves deal:fetch unanswered keeps the board on the cloud's deals, moves included, until it sends its own", async ({ page }) => {
  const user = newUser();
  const base = `/v1/${user.split("@")[0]!.toLowerCase().replace(/[^a-z0-9]+/g, "-")}/projects/main`;
  daemon = await StandIn.start({ CORVANE_DEV_DAEMON_SIGNED_IN: "1", CORVANE_DEV_DAEMON_EMAIL: user, CORVANE_DEV_DAEMON_JWT: mintToken(user) });
  // It holds a deal, but answers no request for its deals.
  await daemon.control("deals", { deals: [SYNCED], fetch: "silent", push: false });
  await page.setViewportSize({ width: 1024, height: 720 });
  await open(page, "/index.html", daemon.dataDir);
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Deals", exact: true }).click();

  await expect(card(page, "Deal 4")).toBeVisible();
  await expect(card(page, "Synced renewal")).toHaveCount(0);
  const lists = (await cloud.requests(user)).filter((r) => r.method === "POST" && r.path === `${base}/deals/list`);
  expect(lists.length).toBeGreaterThanOrEqual(1);
  expect(sent(await daemon.connections(), "in", "deal:fetch")).toHaveLength(1);
  expect(sent(await daemon.connections(), "out", "deal:data")).toEqual([]);

  // A move still goes to the cloud and stays on the board; the daemon is asked again and stays quiet.
  await card(page, "Deal 4").focus();
  const live = page.locator("[id^=DndLiveRegion]");
  await page.keyboard.press("Space");
  await expect(live).toHaveText("Deal 4 is over Proposal.");
  await moveByKey(page, live, "ArrowRight", "Deal 4 is over Proposal.", "Deal 4 is over Negotiation.");
  await page.keyboard.press("Space");
  await expect.poll(async () => (await cloud.requests(user)).filter((r) => r.method === "PUT" && r.path === `${base}/deals/deal-4`).map((r) => r.body)).toEqual([
    { attributesValues: { stageId: "3" } },
  ]);
  await expect.poll(async () => sent(await daemon!.connections(), "in", "deal:fetch").length).toBe(2);
  await expect(column(page, "Negotiation").locator('[aria-label="Deal 4"]')).toBeVisible();
  expect(sent(await daemon.connections(), "out", "deal:data")).toEqual([]);

  // Synced at last: what it sends replaces the cloud's deals.
  await daemon.control("deals", { deals: [SYNCED] });
  await expect(column(page, "Discovery").locator('[aria-label="Synced renewal"]')).toBeVisible();
  await expect(card(page, "Deal 4")).toHaveCount(0);
});
