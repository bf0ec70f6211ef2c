// The Connections tab with the stand-in daemon: a Google consent finishes by itself (the cloud then
// lists the integration for the active project), a refused disconnect lets go of the row, and the
// consent's error and "already connected" outcomes reach the tab.

import { expect, test } from "@playwright/test";
import { cloud, mintToken, newUser } from "./cloud";
import { cloudOrigin } from "./cloudSettings";
import { openWithDaemon, StandIn } from "./daemon";
import { desktopReplies } from "./desktopBridge";

test.describe.configure({ mode: "default" });

let daemon: StandIn | undefined;
test.afterEach(async () => {
  await daemon?.stop();
  daemon = undefined;
});

test("connects Google Calendar through the daemon's consent and disconnects it, once refused", async ({ page }) => {
  const user = newUser();
  await cloud.seedUser(user, { integrations: [] });
  daemon = await StandIn.start({
    CORVANE_DEV_DAEMON_SIGNED_IN: "1",
    CORVANE_DEV_DAEMON_EMAIL: user,
    CORVANE_DEV_DAEMON_JWT: mintToken(user),
    CORVANE_DEV_DAEMON_CLOUD: cloudOrigin,
  });
  await openWithDaemon(page, "/", daemon.dataDir, { replies: { ...desktopReplies, "plugin:opener|open_url": { value: null } } });
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Settings", exact: true }).click();
  await page.locator('[data-tab="profile:connections"]').click();
  const calendar = page.locator('[data-row="google-calendar"]');
  const gmail = page.locator('[data-row="gmail"]');

  await calendar.getByRole("button", { name: "Connect Google Calendar" }).click();
  await expect(calendar.getByText("Connected", { exact: true })).toBeVisible();
  const listed = (await cloud.account(user)) as unknown as { integrations: { labels: string[]; projectId: unknown }[]; me: { config: { lastProject: { id: unknown } } } };
  expect(listed.integrations.map((i) => [i.labels, i.projectId])).toEqual([[["CALENDAR"], listed.me.config.lastProject.id]]);

  await daemon.control("consent", { disconnect: "fail" });
  await calendar.getByRole("button", { name: "Disconnect Google Calendar" }).click();
  await expect(page.getByRole("alert").filter({ hasText: "Google could not revoke the access." })).toBeVisible();
  await expect(calendar.getByRole("button", { name: "Disconnect Google Calendar" })).toBeEnabled();

  await daemon.control("consent", { disconnect: "ok" });
  await calendar.getByRole("button", { name: "Disconnect Google Calendar" }).click();
  await expect(calendar.getByRole("button", { name: "Connect Google Calendar" })).toBeEnabled();
  expect(((await cloud.account(user)) as unknown as { integrations: unknown[] }).integrations).toEqual([]);

  await daemon.control("consent", { outcome: "error" });
  await gmail.getByRole("button", { name: "Connect Gmail" }).click();
  await expect(page.getByRole("alert").filter({ hasText: "Google did not grant access." })).toBeVisible();
  await expect(gmail.getByRole("button", { name: "Connect Gmail" })).toBeVisible();

  await daemon.control("consent", { outcome: "already_connected" });
  await gmail.getByRole("button", { name: "Connect Gmail" }).click();
  await expect(page.getByText("This work account is already connected.")).toBeVisible();
  await expect(page.getByRole("alert").filter({ hasText: "Google did not grant access." })).toHaveCount(0);
});
