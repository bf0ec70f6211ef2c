// The main window's views as a user meets them, in both themes and at a small and a large window:
// no serious or critical accessibility violation (axe-core), nothing wider than the window, and no
// two visible controls on top of each other. Screenshots go to the test artefacts.

import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { freshInstall, installBridge, signedIn } from "./bridge";

const artefacts = fileURLToPath(new URL("../../../build/web-artifacts/look/", import.meta.url));
mkdirSync(artefacts, { recursive: true });

type Theme = "dark" | "light";
const THEMES: Theme[] = ["dark", "light"];
const SIZES = [
  { name: "narrow", width: 1024, height: 720 },
  { name: "wide", width: 1600, height: 1000 },
];

async function withTheme(page: Page, theme: Theme) {
  await page.addInitScript((t) => localStorage.setItem("corvane-ui-theme", t), theme);
}

// The views: each opens the page and waits until the view is complete.
const VIEWS: Record<string, (page: Page) => Promise<void>> = {
  async shell(page) {
    await installBridge(page, { label: "main", replies: freshInstall, seed: signedIn });
    await page.goto("/");
    await expect(page.locator('[data-screen="nav.home"]')).toBeVisible();
  },
  async "sign-in"(page) {
    await installBridge(page, { label: "main", replies: freshInstall, seed: { app: { authResolved: true, connected: true }, daemon: true } });
    await page.goto("/");
    await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "login");
  },
  async "sign-in-offline"(page) {
    await installBridge(page, { label: "main", replies: freshInstall, seed: { app: { authResolved: true, connected: false } } });
    await page.goto("/");
    await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "offline");
  },
  async "instant-meeting"(page) {
    await installBridge(page, { label: "main", replies: freshInstall, seed: signedIn });
    await page.goto("/");
    await page.locator('.sidebar [data-panel="meetings"]').click();
    await page.getByRole("button", { name: "New Meeting" }).click();
    await page.getByRole("menuitem", { name: "Record this device" }).click();
    await expect(page.getByRole("heading", { name: "Ready to record?" })).toBeVisible();
  },
  async "recording-live"(page) {
    const replies = { ...freshInstall, audio_get_recording_path: { value: "/tmp/meeting.wav" }, audio_start: { value: null } };
    await installBridge(page, { label: "main", replies, seed: signedIn });
    await page.goto("/");
    await page.locator('.sidebar [data-panel="meetings"]').click();
    await page.getByRole("button", { name: "New Meeting" }).click();
    await page.getByRole("menuitem", { name: "Record this device" }).click();
    await page.getByRole("button", { name: "Start recording", exact: true }).click();
    await expect(page.locator('[data-recording-view="live"]')).toHaveAttribute("data-recording", "true");
    const say = (e: Record<string, unknown>) => page.evaluate((x) => window.__emitNative("audio_event", x), e);
    await say({ kind: "loopback_failed", message: "The speaker output could not be opened." });
    await say({ kind: "confirmed", text: "Good morning, everyone.", source: "speaker", speaker: "loop:1", confidence: 0.9, start_ms: 1200 });
    await say({ kind: "confirmed", text: "Morning! Shall we start with the roadmap?", source: "microphone", speaker: "mic:0", confidence: 0.9, start_ms: 6100 });
    await expect(page.locator(".transcript-line")).toHaveCount(2);
    await expect(page.getByText("System audio not captured")).toBeVisible();
  },
  async "daemon-error"(page) {
    await page.clock.install();
    await installBridge(page, { label: "main", replies: { ...freshInstall, get_daemon_repair_status: { value: 3 } } });
    await page.goto("/");
    await expect(page.locator('[data-gate="splash"]')).toBeVisible();
    await page.clock.fastForward(21_000);
    await expect(page.getByRole("heading", { name: "Could not connect to Corvane daemon" })).toBeVisible();
    await expect(page.getByRole("button", { name: "Repair Installation" })).toBeVisible();
  },
};

// What the user can press or type into, as the page lays it out.
async function controlBoxes(page: Page) {
  return page.evaluate(() => {
    const selector = 'button, a[href], input, select, textarea, [role="button"], [role="combobox"], [role="switch"], [role="tab"], [tabindex]:not([tabindex="-1"])';
    const seen: { what: string; x: number; y: number; w: number; h: number }[] = [];
    const all = [...document.querySelectorAll<HTMLElement>(selector)];
    for (const el of all) {
      const r = el.getBoundingClientRect();
      const style = getComputedStyle(el);
      if (r.width < 2 || r.height < 2 || style.visibility === "hidden") continue;
      // Off the window (the skip link until it is focused) or a control inside another control.
      if (r.bottom <= 0 || r.right <= 0 || r.top >= innerHeight || r.left >= innerWidth) continue;
      if (all.some((other) => other !== el && other.contains(el))) continue;
      // An input drawn invisibly over its own picture (the code boxes) is one control with it.
      if (style.opacity === "0") continue;
      const name = el.getAttribute("aria-label") ?? el.textContent?.trim() ?? "";
      seen.push({ what: `${el.tagName.toLowerCase()} "${name.slice(0, 40)}"`, x: r.left, y: r.top, w: r.width, h: r.height });
    }
    return seen;
  });
}

function overlaps(boxes: Awaited<ReturnType<typeof controlBoxes>>): string[] {
  const found: string[] = [];
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const a = boxes[i]!;
      const b = boxes[j]!;
      const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
      const h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
      if (w > 1 && h > 1) found.push(`${a.what} and ${b.what}`);
    }
  }
  return found;
}

// Whatever is wider than the window: the page scrolling sideways, or an element reaching past
// the window's right edge (outside anything that scrolls on purpose).
async function tooWide(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const out: string[] = [];
    const root = document.scrollingElement ?? document.documentElement;
    if (root.scrollWidth > innerWidth) out.push(`the page is ${root.scrollWidth} px wide in a ${innerWidth} px window`);
    for (const el of document.querySelectorAll<HTMLElement>("body *")) {
      const r = el.getBoundingClientRect();
      if (r.width === 0 || r.height === 0) continue;
      const style = getComputedStyle(el);
      if (style.visibility === "hidden" || style.position === "fixed") continue;
      if (r.right > innerWidth + 1 || r.left < -1) {
        const label = `${el.tagName.toLowerCase()}.${el.className}`;
        if (!label.includes("sr-only") && !label.includes("skip-link")) out.push(`${label} spans ${Math.round(r.left)}..${Math.round(r.right)}`);
      }
      if ((style.overflowX === "auto" || style.overflowX === "scroll") && el.scrollWidth > el.clientWidth + 1) {
        out.push(`${el.tagName.toLowerCase()}.${el.className} scrolls sideways (${el.scrollWidth} > ${el.clientWidth})`);
      }
    }
    return out;
  });
}

// The frame's columns that stop short of the window's bottom, leaving a bare band under them.
async function shortOfWindow(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>(".sidebar, .main-area")]
      .map((el) => ({ name: el.className, bottom: Math.round(el.getBoundingClientRect().bottom) }))
      .filter((c) => Math.abs(c.bottom - innerHeight) > 1)
      .map((c) => `${c.name} ends at ${c.bottom} px of ${innerHeight}`),
  );
}

test.describe("the main window's look", () => {
  for (const theme of THEMES) {
    for (const view of ["shell", "sign-in", "instant-meeting", "recording-live"]) {
      test(`${view} in the ${theme} theme has no serious accessibility violation`, async ({ page }) => {
        await withTheme(page, theme);
        await VIEWS[view]!(page);
        await expect(page.locator("html")).toHaveClass(theme);
        const results = await new AxeBuilder({ page }).analyze();
        const bad = results.violations
          .filter((v) => v.impact === "serious" || v.impact === "critical")
          .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
        expect(bad).toEqual([]);
      });
    }
  }

  for (const size of SIZES) {
    for (const view of Object.keys(VIEWS)) {
      test(`${view} fits a ${size.width}×${size.height} window with no control over another`, async ({ page }) => {
        await page.setViewportSize({ width: size.width, height: size.height });
        await VIEWS[view]!(page);
        expect(await tooWide(page)).toEqual([]);
        expect(await shortOfWindow(page)).toEqual([]);
        expect(overlaps(await controlBoxes(page))).toEqual([]);
        for (const theme of THEMES) {
          await page.evaluate((t) => {
            document.documentElement.classList.remove("dark", "light");
            document.documentElement.classList.add(t);
          }, theme);
          await page.screenshot({ path: `${artefacts}${view}-${size.name}-${theme}.png`, animations: "disabled" });
        }
      });
    }
  }

  for (const theme of THEMES) {
    test(`toasts are drawn in the ${theme} theme's colours`, async ({ page }) => {
      await withTheme(page, theme);
      await installBridge(page, { label: "main", replies: freshInstall, seed: { ...signedIn, app: { ...signedIn.app, authError: "Sign-in expired" } } });
      await page.goto("/");
      const toast = page.locator("[data-sonner-toast]").filter({ hasText: "Sign-in expired" });
      await expect(toast).toBeVisible();
      const [drawn, token] = await toast.evaluate((el) => {
        const probe = document.createElement("div");
        probe.style.background = "var(--color-surface-overlay)";
        document.body.append(probe);
        const want = getComputedStyle(probe).backgroundColor;
        probe.remove();
        return [getComputedStyle(el).backgroundColor, want];
      });
      expect(drawn).toBe(token);
      const results = await new AxeBuilder({ page }).include("[data-sonner-toaster]").analyze();
      expect(results.violations.filter((v) => v.impact === "serious" || v.impact === "critical").map((v) => v.id)).toEqual([]);
    });
  }

  test("the instant-meeting panel's fields wrap onto lines of their own rather than overflow", async ({ page }) => {
    await page.setViewportSize({ width: 1024, height: 720 });
    await VIEWS["instant-meeting"]!(page);
    const fields = page.locator(".recording-fields > *");
    await expect(fields).toHaveCount(3);
    const wide = await fields.evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
    // At this width the three still share a row; squeezed, they move down instead of overlapping.
    expect(new Set(wide).size).toBe(1);
    await page.locator(".recording-fields").evaluate((el) => ((el as HTMLElement).style.width = "360px"));
    const narrow = await fields.evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
    expect(new Set(narrow).size).toBe(3);
    for (const box of await fields.evaluateAll((els) => els.map((e) => e.getBoundingClientRect().height))) {
      expect(box).toBeGreaterThanOrEqual(24);
    }
  });
});
