// What the settings specs share: a signed-in page on a user of its own, the way to a settings tab,
// and the page checks (no serious or critical accessibility finding in either theme, nothing wider
// than the window).

import { type Page } from "@playwright/test";
import { freshInstall, installBridge } from "./bridge";
import { cloud, mintToken, newUser } from "./cloud";

// `origin` other than the default: passkeys are bound to "localhost" by name.
export async function signIn(page: Page, seed?: Record<string, unknown>, origin?: string): Promise<{ user: string; token: string; org: string }> {
  const user = newUser();
  const token = mintToken(user);
  if (seed) await cloud.seedUser(user, seed);
  const app = { authResolved: true, loggedIn: true, connected: true, authToken: token, user: { email: user } };
  await installBridge(page, { label: "main", replies: freshInstall, seed: { app, daemon: true } });
  await page.setViewportSize({ width: 1024, height: 720 });
  await page.goto(origin ?? "/");
  return { user, token, org: user.split("@")[0]!.toLowerCase().replace(/[^a-z0-9]+/g, "-") };
}

// From anywhere: the sidebar shows the settings sections once the view is open.
export async function openTab(page: Page, tab: string): Promise<void> {
  const entry = page.locator(`[data-tab="${tab}"]`);
  if (!(await entry.isVisible())) await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Settings", exact: true }).click();
  await entry.click();
}


export const sentToDaemon = (page: Page) => page.evaluate(() => (window as unknown as { __harnessDaemon: { sent: Record<string, unknown>[] } }).__harnessDaemon.sent);
