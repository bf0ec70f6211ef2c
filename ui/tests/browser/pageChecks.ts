import AxeBuilder from "@axe-core/playwright";
import { expect, type Page } from "@playwright/test";

// A page as every screen test checks it: no serious or critical accessibility finding in either
// theme, and nothing wider than the window. `scrollsSideways` names a box that scrolls sideways on
// purpose (the deal board), whose contents may pass the edge.
export async function checkPage(page: Page, name: string, scrollsSideways?: string): Promise<void> {
  for (const scheme of ["dark", "light"] as const) {
    await page.emulateMedia({ colorScheme: scheme });
    const results = await new AxeBuilder({ page }).analyze();
    const bad = results.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
    expect(bad.map((v) => `${name} (${scheme}): ${v.id} ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`)).toEqual([]);
  }
  const wide = await page.evaluate((inside) => {
    const limit = window.innerWidth;
    const over = [...document.querySelectorAll("body *")].filter((el) => {
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.right > limit + 1 && !(inside && el.closest(inside));
    });
    return { page: document.documentElement.scrollWidth > limit, elements: over.slice(0, 5).map((el) => el.className || el.tagName) };
  }, scrollsSideways ?? null);
  expect(wide, `${name} is wider than the window`).toEqual({ page: false, elements: [] });
}
