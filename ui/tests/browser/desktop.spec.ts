import AxeBuilder from "@axe-core/playwright";
import { expect, test, type Page } from "@playwright/test";
import { installBridge, signedIn, type Reply } from "./bridge";
import { desktopReplies } from "./desktopBridge";


const calls = (page: Page, cmd: string) =>
  page.evaluate((c) => window.__bridgeCalls.filter((x) => x.cmd === c).map((x) => x.args), cmd);

async function open(page: Page, replies: Record<string, Reply> = {}) {
  await installBridge(page, { label: "main", replies: { ...desktopReplies, ...replies }, seed: { ...signedIn, daemon: true } });
  await page.goto("/");
  await expect(page.locator(".app-shell")).toBeVisible();
}

test.describe("the main window on the desktop", () => {
  test("is titled, starts meeting detection, builds the tray in order and registers both system-wide shortcuts", async ({ page }) => {
    await open(page);
    await expect.poll(() => calls(page, "plugin:tray|new")).toEqual([{ id: "corvane-system-tray", menu: 1, tooltip: "Corvane", menuOnLeftClick: true }]);
    const items = (await calls(page, "plugin:menu|new")) as { kind: string; options: { id: string; text?: string } }[];
    expect(items.map((i) => [i.kind, i.options.id, i.options.text ?? null])).toEqual([
      ["MenuItem", "open-corvane", "Open Corvane"],
      ["MenuItem", "tray-start-recording", "Start Recording"],
      ["MenuItem", "tray-open-settings", "Settings"],
      ["MenuItem", "quit-corvane", "Quit Corvane"],
      ["Menu", "corvane-tray-menu", null],
    ]);
    expect(await calls(page, "plugin:window|set_title")).toEqual([{ label: "main", title: "Corvane Assistant" }]);
    expect(await calls(page, "start_meeting_detection")).toHaveLength(1);
    await expect.poll(() => calls(page, "plugin:global-shortcut|register")).toEqual([
      { shortcuts: ["Shift+Control+N"] },
      { shortcuts: ["Shift+Control+R"] },
    ]);
  });

  test("the tray's items open the recording panel and Settings", async ({ page }) => {
    await open(page);
    await expect.poll(() => calls(page, "plugin:tray|new")).toHaveLength(1);
    await page.evaluate(() => window.__emitNative("menu:click", { id: "tray-start-recording" }));
    await expect(page.getByRole("heading", { name: "Ready to record?" })).toBeVisible();
    await page.evaluate(() => window.__emitNative("menu:click", { id: "tray-open-settings" }));
    await expect(page).toHaveURL(/\/settings$/);
    await page.evaluate(() => window.__emitNative("menu:click", { id: "open-corvane" }));
    await expect.poll(async () => (await page.evaluate(() => window.__bridgeCalls.map((c) => c.cmd))).filter((c) => /show|unminimize|set_focus/.test(c))).toEqual([
      "plugin:window|show",
      "plugin:window|unminimize",
      "plugin:window|set_focus",
    ]);
  });

  test("keys open the palette, move in it and run a command; Ctrl+N opens the recording panel", async ({ page }) => {
    await open(page);
    await page.keyboard.press("Control+k");
    const field = page.getByPlaceholder("Search commands…");
    await expect(field).toBeFocused();
    await page.keyboard.type("tasks");
    await expect(page.locator("[cmdk-item]")).toHaveText(["Go to Tasks"]);
    await expect(page.locator("[cmdk-item][data-selected=true]")).toHaveText("Go to Tasks");
    await page.keyboard.press("Enter");
    await expect(page.locator("[data-command-palette]")).toHaveCount(0);
    await expect(page).toHaveURL(/\/tasks$/);
    await page.keyboard.press("Control+/");
    await expect(field).toBeFocused();
    await page.keyboard.type("qqq");
    await expect(page.getByText("No commands found")).toBeVisible();
    await page.keyboard.press("Escape");
    await expect(page.locator("[data-command-palette]")).toHaveCount(0);
    await page.keyboard.press("Control+Alt+h");
    await expect(page).toHaveURL(/\/$/);
    await page.keyboard.press("Control+n");
    await expect(page.getByRole("heading", { name: "Ready to record?" })).toBeVisible();
  });

  test("a newer version is offered until closed; a failed installation shows its text and nothing restarts", async ({ page }) => {
    await open(page, {
      "plugin:updater|check": { value: { version: "0.3.0", currentVersion: "0.2.0", body: null } },
      "plugin:updater|download_and_install": { reject: "the signature of the update does not match its public key" },
      "plugin:process|restart": { value: null },
    });
    const offer = page.locator("[data-sonner-toast]", { hasText: "Version 0.3.0 is available." });
    await expect(offer).toBeVisible();
    // It stays, and covers no page's title.
    await page.keyboard.press("Control+Alt+t");
    const title = page.locator(".kit-page-header h1");
    await expect(title).toBeVisible();
    await expect(offer).toBeVisible();
    const [a, b] = [(await offer.boundingBox())!, (await title.boundingBox())!];
    const overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    expect(overlap, `the offer ${JSON.stringify(a)} covers the title ${JSON.stringify(b)}`).toBe(false);
    await offer.getByRole("button", { name: "Install & Restart" }).click();
    await expect(page.locator("[data-sonner-toast][data-type=error]", { hasText: "the signature of the update does not match its public key" })).toBeVisible();
    expect(await calls(page, "plugin:updater|download_and_install")).toHaveLength(1);
    expect(await calls(page, "plugin:process|restart")).toHaveLength(0);
    await expect(offer).toBeVisible();
  });

  for (const theme of ["dark", "light"]) {
    test(`the open palette has no serious accessibility fault and fits the window (${theme})`, async ({ page }) => {
      await page.addInitScript((t) => localStorage.setItem("corvane-ui-theme", t), theme);
      await open(page);
      await expect(page.locator("html")).toHaveClass(theme);
      await page.keyboard.press("Control+k");
      await expect(page.getByPlaceholder("Search commands…")).toBeFocused();
      const { violations } = await new AxeBuilder({ page }).include("[data-command-palette]").analyze();
      expect(violations.filter((v) => v.impact === "serious" || v.impact === "critical").map((v) => v.id)).toEqual([]);
      const box = await page.locator("[data-command-palette]").boundingBox();
      const width = page.viewportSize()!.width;
      expect(box && box.x >= 0 && box.x + box.width <= width).toBe(true);
    });
  }
});
