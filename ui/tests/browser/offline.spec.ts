// Requests that get no answer (the connection cut) in the real browser: the window's next save is
// still sent, and the failed reads are answered once the cloud answers again, with no reload and
// no "online" event from the browser. Chromium tries a cut GET once more by itself, so the cloud
// cuts more answers than the page asks for.

import { expect, test } from "@playwright/test";
import { installBridge, type Reply } from "./bridge";
import { cloud, mintToken, newUser } from "./cloud";
import { desktopReplies } from "./desktopBridge";

const replies: Record<string, Reply> = {
  ...desktopReplies,
  "plugin:app|version": { value: "0.2.0-64" },
  audio_list_devices: { value: ["Built-in Microphone"] },
  audio_list_output_devices: { value: ["Speakers"] },
  audio_check_microphone_permission: { value: 1 },
  audio_check_full_disk_access_permission: { value: 1 },
};

test("after a cut connection a save is sent and the failed reads come back by themselves", async ({ page }) => {
  const user = newUser();
  await cloud.seedUser(user, {});
  const token = mintToken(user);
  await installBridge(page, {
    label: "main",
    replies,
    seed: { app: { authResolved: true, loggedIn: true, connected: true, authToken: token, user: { email: user } }, daemon: true },
  });
  await page.setViewportSize({ width: 1024, height: 720 });
  await page.goto("/");
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Settings", exact: true }).click();
  await expect(page.getByRole("heading", { name: "Settings", level: 1 })).toBeVisible();
  const reads = async (path: string) => (await cloud.requests(user)).filter((r) => r.method === "GET" && r.path === path);
  // Settled: the page's own reads are over before the connection is cut.
  await expect.poll(async () => (await cloud.requests(user)).length).toBeGreaterThan(0);
  await page.waitForLoadState("networkidle");

  // The security tab's three lists get no answer, twice over: nothing else is on its way.
  await cloud.fault({ user, method: "GET", path: "/v1/auth/*", kind: "reset", times: 12 });
  await page.locator('[data-tab="profile:security"]').first().click();
  await expect.poll(async () => (await reads("/v1/auth/sessions")).length).toBeGreaterThanOrEqual(1);

  // A save right after the failures goes out.
  await page.locator('[data-tab="profile:profile"]').first().click();
  const name = page.getByLabel("Your name");
  await name.fill("Ada Offline");
  await name.blur();
  await expect.poll(async () => (await cloud.account(user)).me.name, { timeout: 30_000 }).toBe("Ada Offline");

  // Back on the tab, its failed reads are asked again and answered.
  await page.locator('[data-tab="profile:security"]').first().click();
  await expect
    .poll(async () => (await reads("/v1/auth/sessions")).some((r) => r.status === 200), { timeout: 30_000 })
    .toBe(true);
});
