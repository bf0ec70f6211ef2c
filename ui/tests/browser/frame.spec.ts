import { expect, test, type Locator, type Page } from "@playwright/test";
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { freshInstall, installBridge, signedIn, type BridgeScript } from "./bridge";

const artefacts = fileURLToPath(new URL("../../../build/web-artifacts/", import.meta.url));
mkdirSync(artefacts, { recursive: true });
const shot = (page: Page, name: string) => page.screenshot({ path: `${artefacts}${name}.png` });

const gateSplash = (page: Page) => page.locator('[data-gate="splash"]');

// Moves a paused page clock 5 ms at a time, with real time between the steps for the page to load,
// until the target shows; returns how far the clock moved.
async function stepClockUntilVisible(page: Page, target: Locator, realLimitMs = 60_000): Promise<number> {
  const deadline = Date.now() + realLimitMs;
  let moved = 0;
  while (!(await target.isVisible())) {
    if (Date.now() > deadline) throw new Error(`not visible after ${realLimitMs} ms (the clock moved ${moved} ms)`);
    await page.clock.runFor(5);
    moved += 5;
    await page.waitForTimeout(100);
  }
  return moved;
}

async function open(page: Page, path: string, script: Partial<BridgeScript> = {}) {
  await installBridge(page, { label: "main", replies: freshInstall, ...script });
  await page.goto(path);
}

test.describe("each window's page", () => {
  for (const label of ["hud", "pill", "notification"]) {
    test(`the ${label} window renders its own role`, async ({ page }) => {
      await open(page, `/?window=${label}`, { label });
      await expect(page.locator(`[data-window-root="${label}"]`)).toBeVisible();
      await expect(page.locator("html")).toHaveAttribute("data-role", label);
      await expect(page.locator("[data-gate]")).toHaveCount(0);
    });
  }

  test("the main window starts at its start-up splash", async ({ page }) => {
    await open(page, "/index.html");
    await expect(gateSplash(page)).toHaveText("Starting Assistant...");
    await expect(page.locator("html")).toHaveClass("dark");
    await shot(page, "gate-starting");
  });

  test("a window whose label is no role renders nothing", async ({ page }) => {
    await open(page, "/?window=hud", { label: "settings" });
    await expect(page.locator("html")).toHaveAttribute("lang", /.+/);
    await page.waitForLoadState("networkidle");
    await expect(page.locator("#root")).toBeEmpty();
  });
});

test.describe("the root gate", () => {
  test("shows the daemon error once the daemon has not answered for 20 s", async ({ page }) => {
    // The page's time stands still unless the test moves it: on a busy machine the seconds spent
    // loading and polling would otherwise count towards the 20 s.
    const start = new Date("2026-01-05T09:00:00Z");
    await page.clock.install({ time: start });
    await page.clock.pauseAt(new Date(start.getTime() + 1_000));
    await open(page, "/index.html");
    // The root gate's own splash: its time-out runs from there (the page's static splash and its
    // loading splash before it say "Loading..."). The page's own short timers need the clock to
    // move a little on the way, far less than the second the steps below leave spare.
    expect(await stepClockUntilVisible(page, gateSplash(page))).toBeLessThan(1_000);
    await expect(gateSplash(page)).toHaveText("Starting Assistant...");
    await page.clock.fastForward(19_000);
    await expect(gateSplash(page)).toHaveText("Starting Assistant...");
    // Past this point real time may pass again: the time-out is due anyway.
    await page.clock.resume();
    await page.clock.fastForward(1_500);
    await expect(page.getByRole("heading", { name: "Could not connect to Corvane daemon" })).toBeVisible();
    await expect(page.getByRole("button", { name: "Repair Installation" })).toHaveCount(0);
    await page.evaluate(() => window.__emitNative("daemon-repair-needed", null));
    await expect(page.getByRole("button", { name: "Repair Installation" })).toBeVisible();
    await shot(page, "gate-daemon-error");
    await page.getByRole("button", { name: "Retry" }).click();
    await expect(gateSplash(page)).toHaveText("Starting Assistant...");
  });

  test("shows the sign-in gate, offline when the daemon is not connected", async ({ page }) => {
    await open(page, "/index.html", { seed: { app: { authResolved: true, connected: false } } });
    await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "offline");
    await shot(page, "gate-signed-out");
  });
});

test.describe("the application shell", () => {
  test("sends an unknown path to home", async ({ page }) => {
    await open(page, "/no/such/screen", { seed: signedIn });
    await expect(page.locator(".app-shell")).toBeVisible();
    await expect(page).toHaveURL(/\/$/);
    await expect(page.locator('[data-screen="nav.home"]')).toBeVisible();
  });

  test("navigates through every sidebar entry and reaches every route", async ({ page }) => {
    await open(page, "/", { seed: signedIn });
    await expect(page.locator('[data-screen="nav.home"]')).toBeVisible();
    await shot(page, "application-shell");
    for (const panel of ["meetings", "scheduling", "accounts", "users", "tasks", "deals", "settings"]) {
      await page.locator(`.sidebar [data-panel="${panel}"]`).click();
      await expect(page).toHaveURL(new RegExp(`/${panel}$`));
      await expect(page.locator(`[data-screen="nav.${panel}"]`)).toBeVisible();
      if (panel === "settings") await page.getByRole("button", { name: "Back to app" }).click();
    }
    await expect(page).toHaveURL(/\/deals$/);
    for (const [path, screen] of [
      ["/deals/42", "screens.dealDetail"],
      ["/meetings/7", "screens.meetingDetail"],
      ["/chat", "coming-soon"],
      // An onboarded user with a workspace has no business on the onboarding steps: sent home.
      ["/onboarding", "nav.home"],
      ["/onboarding/brand-intel", "nav.home"],
    ]) {
      await page.evaluate((p) => {
        history.pushState(null, "", p);
        dispatchEvent(new PopStateEvent("popstate"));
      }, path);
      await expect(page.locator(`[data-screen="${screen}"]`)).toBeVisible();
    }
    await expect(page).toHaveURL(/\/$/);
    await expect(page.locator(".sidebar")).toHaveCount(1);
  });

  test("runs under the program's security policy: no inline script runs", async ({ page }) => {
    await open(page, "/", { seed: signedIn });
    await expect(page.locator(".app-shell")).toBeVisible();
    const ran = await page.evaluate(async () => {
      const s = document.createElement("script");
      s.textContent = "window.__inlineRan = true";
      document.head.append(s);
      await new Promise((r) => setTimeout(r, 50));
      return (window as unknown as { __inlineRan?: boolean }).__inlineRan ?? false;
    });
    expect(ran).toBe(false);
  });

  test("renders daemon texts as text, never as markup", async ({ page }) => {
    const hostile = '<img src=x onerror="window.__pwned=1">';
    await open(page, "/", { seed: { ...signedIn, app: { ...signedIn.app, authError: hostile } } });
    await expect(page.getByText(hostile)).toBeVisible();
    expect(await page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned)).toBeUndefined();
  });
});
