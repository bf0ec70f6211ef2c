// What the settings specs share: a signed-in page on a user of its own, the way to a settings tab,
// and the page checks (no serious or critical accessibility finding in either theme, nothing wider
// than the window).

import AxeBuilder from "@axe-core/playwright";
import { expect, type Page } from "@playwright/test";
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

export async function checkPage(page: Page, name: string): Promise<void> {
  for (const scheme of ["dark", "light"] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    const results = await new AxeBuilder({ page }).analyze();
    const bad = results.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    expect(bad.map((v) => `${name} (${scheme}): ${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`)).toEqual([]);
  }
  const wide = await page.evaluate(() => {
    const limit = window.innerWidth;
    const over = [...document.querySelectorAll("body *")].filter((el) => {
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.right > limit + 1;
    });
    return { page: document.documentElement.scrollWidth > limit, elements: over.slice(0, 5).map((el) => el.className || el.tagName) };
  });
  expect(wide, `${name} is wider than the window`).toEqual({ page: false, elements: [] });
}

export const sentToDaemon = (page: Page) => page.evaluate(() => (window as unknown as { __harnessDaemon: { sent: Record<string, unknown>[] } }).__harnessDaemon.sent);
