// The start-up splash index.html paints before the entry script has run, and React's first render
// taking it over: only in "main", in the language the page is going to show, without a flicker.

import { expect, test, type Page, type Route } from "@playwright/test";
import { freshInstall, installBridge } from "./bridge";

// While the application loads, then the root gate's splash.
const LOADING = "Loading...";
const STARTING = "Starting Assistant...";
const LOADING_DE = "Wird geladen...";
const STARTING_DE = "Assistent wird gestartet...";
const REMEMBERED = "corvane-ui-boot-splash";

declare global {
  interface Window {
    // Every splash text a user could have seen, in order, and the most spinners shown at once.
    __splashSeen: string[];
    __spinnersAtOnce: number;
  }
}

// Looks at every frame the page renders, from its first on (a frame's animation callbacks run
// just before it is painted): what the splash says where it is visible, and how many spinners.
async function watchSplash(page: Page) {
  await page.addInitScript(() => {
    window.__splashSeen = [];
    window.__spinnersAtOnce = 0;
    const shown = (el: Element) => el.checkVisibility({ visibilityProperty: true });
    const look = () => {
      const spinners = [...document.querySelectorAll(".spinner")].filter(shown).length;
      window.__spinnersAtOnce = Math.max(window.__spinnersAtOnce, spinners);
      for (const p of document.querySelectorAll(".splash p")) {
        const text = p.textContent ?? "";
        if (shown(p) && window.__splashSeen.at(-1) !== text) window.__splashSeen.push(text);
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

// Holds the entry script back until the returned function is called.
async function holdEntryScript(page: Page): Promise<() => void> {
  let release!: () => void;
  const released = new Promise<void>((done) => (release = done));
  await page.route(/\/assets\/index-[^/]*\.js$/, async (route: Route) => {
    await released;
    await route.continue();
  });
  return release;
}

async function openMain(page: Page, options: { locale: string; remembered?: { lang: string; text: string } }) {
  if (options.remembered) {
    await page.addInitScript(
      ([key, value]) => localStorage.setItem(key, value),
      [REMEMBERED, JSON.stringify(options.remembered)] as const,
    );
  }
  await watchSplash(page);
  await installBridge(page, {
    label: "main",
    replies: { ...freshInstall, "plugin:os|locale": { value: options.locale } },
  });
}

test.describe("the main window's static splash", () => {
  test("shows before the entry script has run", async ({ page }) => {
    const release = await holdEntryScript(page);
    await openMain(page, { locale: "en-US" });
    await page.goto("/index.html", { waitUntil: "commit" });
    const splash = page.locator("[data-boot-splash]");
    await expect(splash).toBeVisible();
    await expect(splash.locator("p")).toHaveText(LOADING);
    await expect(page.locator("[data-window-root]")).toHaveCount(0);
    release();
    await expect(page.locator('[data-gate="splash"]')).toHaveText(STARTING);
    await expect(splash).toHaveCount(0);
  });

  test("hands over to React's splash with its spinner at the same turn", async ({ page }) => {
    const release = await holdEntryScript(page);
    await openMain(page, { locale: "en-US" });
    await page.goto("/index.html", { waitUntil: "commit" });
    const staticStart = await page.waitForFunction(() => {
      const turn = document.querySelector("[data-boot-splash] .spinner")?.getAnimations()[0];
      return turn?.startTime ?? null;
    });
    const start = await staticStart.jsonValue();
    release();
    await expect(page.locator('[data-gate="splash"]')).toBeVisible();
    const reactStart = await page.evaluate(() => document.querySelector(".spinner")?.getAnimations()[0]?.startTime ?? null);
    expect(reactStart).toBe(start);
    expect(await page.evaluate(() => window.__spinnersAtOnce)).toBe(1);
  });

  // What may show, in this order: a loading text may be gone before any frame shows it (the
  // application's chunk can arrive within one frame), but nothing else may show, nor out of order.
  const starts = [
    { name: "a first start in en-US", browser: "en-US", locale: "en-US", remembered: undefined, may: [LOADING, STARTING], remember: LOADING },
    { name: "a first start in German", browser: "de-DE", locale: "de-DE", remembered: undefined, may: [LOADING_DE, STARTING_DE], remember: LOADING_DE },
    { name: "a later start in German", browser: "de-DE", locale: "de-DE", remembered: { lang: "de", text: LOADING_DE }, may: [LOADING_DE, STARTING_DE], remember: LOADING_DE },
    { name: "a start in English after one in German", browser: "en-US", locale: "en-US", remembered: { lang: "de", text: LOADING_DE }, may: [LOADING_DE, LOADING, STARTING], remember: LOADING },
  ];
  for (const s of starts) {
    test(`says only what the page is going to say, on ${s.name}`, async ({ browser }) => {
      const context = await browser.newContext({ locale: s.browser });
      const page = await context.newPage();
      await openMain(page, { locale: s.locale, remembered: s.remembered });
      await page.goto("/index.html");
      const final = s.may.at(-1)!;
      await expect(page.locator('[data-gate="splash"]')).toHaveText(final);
      const seen = await page.evaluate(() => window.__splashSeen);
      expect(seen.at(-1)).toBe(final);
      expect(s.may.filter((text) => seen.includes(text)), `seen: ${JSON.stringify(seen)}`).toEqual(seen);
      expect(await page.evaluate(() => window.__spinnersAtOnce)).toBe(1);
      // The next start's static splash says what this one's loading splash said.
      await expect
        .poll(() => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "null")?.text, REMEMBERED))
        .toBe(s.remember);
      await context.close();
    });
  }

  test("says it is loading while the application's code arrives, then that the assistant is starting", async ({ page }) => {
    // The application's chunk held back: the loading splash stays up, in place of the static one.
    let release!: () => void;
    const released = new Promise<void>((done) => (release = done));
    await page.route(/\/assets\/DesktopApp-[^/]*\.js$/, async (route: Route) => {
      await released;
      await route.continue();
    });
    await openMain(page, { locale: "en-US" });
    await page.goto("/index.html");
    await expect(page.locator("[data-window-root] .splash p")).toHaveText(LOADING);
    await expect(page.locator("[data-boot-splash]")).toHaveCount(0);
    release();
    await expect(page.locator('[data-gate="splash"]')).toHaveText(STARTING);
    expect(await page.evaluate(() => window.__splashSeen)).toEqual([LOADING, STARTING]);
  });
});

test.describe("the overlays", () => {
  for (const label of ["hud", "pill", "notification"]) {
    test(`the ${label} window never shows the static splash`, async ({ page }) => {
      const release = await holdEntryScript(page);
      await installBridge(page, { label, replies: freshInstall });
      await page.goto(`/?window=${label}`, { waitUntil: "commit" });
      await expect(page.locator("html")).toHaveAttribute("data-role", label);
      await expect(page.locator("[data-boot-splash]")).toBeHidden();
      release();
      await expect(page.locator(`[data-window-root="${label}"]`)).toBeVisible();
      await expect(page.locator(".splash")).toHaveCount(0);
    });
  }
});
