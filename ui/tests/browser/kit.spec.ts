// The UI kit's gallery (tests/browser/fixtures/gallery.tsx) in both themes: no serious or critical
// accessibility violation, every control big enough to hit and ringed when focused, nothing
// overlapping or wider than the window, with the open overlays too. Screenshots of each state go
// to build/web-artifacts/kit/ for a reviewer.

import { fileURLToPath } from "node:url";
import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";

const GALLERY = "/fixtures/tests/browser/fixtures/gallery.html";
const artefacts = fileURLToPath(new URL("../../../build/web-artifacts/kit/", import.meta.url));

async function seriousViolations(page: Page, skip: string[] = []) {
  const { violations } = await new AxeBuilder({ page }).disableRules(skip).analyze();
  return violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => ({ rule: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => n.target.join(" ")) }));
}

const CONTROLS = 'button, input, textarea, select, [role="combobox"], [role="switch"], [role="checkbox"], [role="radio"], [role="tab"], [role="menuitem"]';

// Every visible control's box, and the pairs of them that overlap.
async function layout(page: Page) {
  return page.evaluate((selector) => {
    const boxes = [...document.querySelectorAll<HTMLElement>(selector)]
      // Not the hidden native select a Select keeps for its form.
      .filter((el) => el.checkVisibility({ visibilityProperty: true, opacityProperty: true }) && !el.closest('[aria-hidden="true"]'))
      .map((el) => ({ el, r: el.getBoundingClientRect(), name: el.getAttribute("aria-label") || el.textContent?.trim() || el.id || el.tagName }));
    const overlaps: string[] = [];
    for (let i = 0; i < boxes.length; i++)
      for (let j = i + 1; j < boxes.length; j++) {
        const a = boxes[i], b = boxes[j];
        // A control inside another (a Select's parts) is not an overlap.
        if (a.el.contains(b.el) || b.el.contains(a.el)) continue;
        const x = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
        const y = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
        if (x > 0.5 && y > 0.5) overlaps.push(`${a.name} / ${b.name}`);
      }
    const small = boxes.filter((b) => b.r.height < 24 || b.r.width < 24).map((b) => `${b.name}: ${b.r.width}x${b.r.height}`);
    const doc = document.documentElement;
    return { overlaps, small, overflow: doc.scrollWidth - doc.clientWidth, count: boxes.length };
  }, CONTROLS);
}

for (const theme of ["dark", "light"] as const) {
  test.describe(`the kit gallery, ${theme} theme`, () => {
    test.beforeEach(async ({ page }) => {
      await page.setViewportSize({ width: 1280, height: 900 });
      await page.goto(`${GALLERY}?theme=${theme}`);
      await expect(page.getByRole("heading", { name: "UI kit", level: 1 })).toBeVisible();
      await expect(page.locator("html")).toHaveClass(theme);
    });

    test("passes axe, fits, and every control is at least 24 px with no two overlapping", async ({ page }) => {
      // The picture that cannot load has given way to its initials.
      await expect(page.getByRole("img", { name: "Broken Picture" }).locator("img")).toHaveCount(0);
      await expect(page.getByRole("img", { name: "Broken Picture" })).toHaveText("BP");
      // The schema's message, once the form is checked.
      await page.getByRole("button", { name: "Check" }).click();
      await expect(page.getByRole("alert").filter({ hasText: "Please enter a valid email address." })).toBeVisible();
      await page.screenshot({ path: `${artefacts}gallery-${theme}.png`, fullPage: true });

      expect(await seriousViolations(page)).toEqual([]);
      // A small main window, the gallery's own size and a large one.
      for (const size of [{ width: 1024, height: 720 }, { width: 1280, height: 900 }, { width: 1600, height: 1000 }]) {
        await page.setViewportSize(size);
        const found = await layout(page);
        expect(found.count).toBeGreaterThan(30);
        expect(found.overlaps, `${size.width}x${size.height}`).toEqual([]);
        expect(found.small, `${size.width}x${size.height}`).toEqual([]);
        expect(found.overflow, `${size.width}x${size.height}`).toBeLessThanOrEqual(0);
      }
    });

    test("a button keeps its size and place while it is busy", async ({ page }) => {
      for (const name of ["Send code", "Send link"]) {
        const button = page.getByRole("button", { name });
        const before = await button.boundingBox();
        await button.click();
        await expect(button).toHaveAttribute("aria-busy", "true");
        expect(await button.boundingBox(), name).toEqual(before);
        await expect(button).not.toHaveAttribute("aria-busy", "true");
      }
    });

    test("rings the focused control, for every kind of control", async ({ page }) => {
      const kinds = [
        page.getByRole("button", { name: "Primary" }),
        page.getByRole("button", { name: "Edit" }),
        page.getByRole("textbox", { name: "Title" }).first(),
        page.getByRole("textbox", { name: "Notes" }),
        page.getByRole("combobox", { name: "Language" }),
        page.getByRole("switch", { name: "Record automatically" }),
        page.getByRole("checkbox", { name: "Detection alerts" }),
        page.getByRole("radio", { name: "Medium" }),
        page.getByRole("tab", { name: "Summary" }),
        page.getByRole("list", { name: "Meetings" }),
      ];
      // A key press first, so that the browser treats the focus as the keyboard's.
      await page.keyboard.press("Shift");
      for (const control of kinds) {
        await control.focus();
        const ring = await control.evaluate((el) => {
          const own = getComputedStyle(el);
          const drawn = getComputedStyle(el, "::before");
          const width = (s: CSSStyleDeclaration) => (s.outlineStyle !== "none" ? parseFloat(s.outlineWidth) : 0);
          return Math.max(width(own), width(drawn));
        });
        expect(ring, await control.evaluate((el) => el.outerHTML.slice(0, 80))).toBeGreaterThanOrEqual(2);
      }
    });

    const overlays: { name: string; open(page: Page): Promise<void>; role: "dialog" | "alertdialog" | "menu" | "tooltip" | "listbox"; skip?: string[] }[] = [
      { name: "dialog", role: "dialog", open: (p) => p.getByRole("button", { name: "Rename" }).click() },
      { name: "confirm-dialog", role: "alertdialog", open: (p) => p.getByRole("button", { name: "Delete meeting" }).click() },
      { name: "drawer", role: "dialog", open: (p) => p.getByRole("button", { name: "New task" }).click() },
      { name: "dropdown-menu", role: "menu", open: (p) => p.getByRole("button", { name: "More actions" }).click() },
      { name: "popover", role: "dialog", open: (p) => p.getByRole("button", { name: "Filters" }).click() },
      { name: "tooltip", role: "tooltip", open: (p) => p.getByRole("button", { name: "Hover me" }).hover() },
      // An open select's list keeps Tab to itself and hides the page behind from screen readers;
      // axe sees focusable controls under that hiding without knowing that none can take focus.
      { name: "select", role: "listbox", open: (p) => p.getByRole("combobox", { name: "Language" }).click(), skip: ["aria-hidden-focus"] },
    ];
    for (const overlay of overlays) {
      test(`the open ${overlay.name} passes axe, fits the window and closes with Escape`, async ({ page }) => {
        await overlay.open(page);
        const shown = page.getByRole(overlay.role).first();
        await expect(shown).toBeVisible();
        // Its entry animation over, so the screenshot and the boxes are the resting ones.
        await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getTiming().iterations === Infinity));
        expect(await seriousViolations(page, overlay.skip)).toEqual([]);
        if (overlay.skip) {
          // What lets the check above leave out the hidden page: Tab does not leave the layer.
          await page.keyboard.press("Tab");
          expect(await page.evaluate((role) => !!document.activeElement?.closest(`[role="${role}"]`), overlay.role)).toBe(true);
        }
        const box = (await shown.boundingBox())!;
        expect(box.x).toBeGreaterThanOrEqual(0);
        expect(box.y).toBeGreaterThanOrEqual(0);
        expect(box.x + box.width).toBeLessThanOrEqual(1280);
        expect(box.y + box.height).toBeLessThanOrEqual(900);
        await page.screenshot({ path: `${artefacts}${overlay.name}-${theme}.png` });
        await page.keyboard.press("Escape");
        await expect(page.getByRole(overlay.role)).toHaveCount(0);
      });
    }
  });
}
