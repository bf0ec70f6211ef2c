import { expect, test, type Page } from "@playwright/test";
import { mkdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { freshInstall, installBridge, type Reply } from "./bridge";

const artefacts = fileURLToPath(new URL("../../../build/web-artifacts/", import.meta.url));
mkdirSync(artefacts, { recursive: true });

// The notification window on a 1920-wide monitor, with no daemon: cards come as the main
// window's relays.
const screen = { name: "screen", position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 }, workArea: { position: { x: 0, y: 0 }, size: { width: 1920, height: 1040 } }, scaleFactor: 1 };
const replies: Record<string, Reply> = {
  ...freshInstall,
  set_content_protection: { value: null },
  "plugin:window|show": { value: null },
  "plugin:window|hide": { value: null },
  "plugin:window|set_size": { value: null },
  "plugin:window|set_position": { value: null },
  "plugin:window|current_monitor": { value: screen },
  "plugin:window|outer_position": { value: { x: 1488, y: 12 } },
  "plugin:window|outer_size": { value: { width: 420, height: 200 } },
  "plugin:notification|is_permission_granted": { value: true },
  "plugin:notification|request_permission": { value: "granted" },
  "plugin:notification|notify": { value: 1 },
};

async function openWindow(page: Page, locale = "en-US", language = "en-US") {
  // The window's own size.
  await page.setViewportSize({ width: 420, height: 320 });
  await installBridge(page, { label: "notification", replies: { ...replies, "plugin:os|locale": { value: locale } } });
  await page.goto("/");
  await expect.poll(() => calls(page, "set_content_protection")).toHaveLength(1);
  // The desktop notification takes its texts at the time of the card.
  await expect(page.locator("html")).toHaveAttribute("lang", language);
}
const relay = (page: Page, event: string, payload: unknown) => page.evaluate(([e, p]) => window.__emitNative(e as string, p), [event, payload]);
const calls = (page: Page, cmd: string) => page.evaluate((c) => window.__bridgeCalls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
const reminder = (minutes: number, title = "Quarterly planning") => ({
  type: "calendar:reminder",
  event: { id: "evt-1", title, scheduledAt: new Date(Date.now() + minutes * 60_000).toISOString() },
  minutesUntil: minutes,
});

test.describe("the notification window", () => {
  test("shows a relayed reminder in the top-right corner with its countdown and raises the desktop notification", async ({ page }) => {
    await openWindow(page);
    // Already in the corner while hidden, before any card.
    await expect.poll(() => calls(page, "plugin:window|set_position")).toEqual([{ label: "notification", x: 1488, y: 12 }]);
    expect(await calls(page, "plugin:window|show")).toHaveLength(0);
    await relay(page, "notification:reminder", reminder(5));
    const card = page.getByRole("region", { name: "Meeting notification" });
    await expect(card.getByRole("heading", { name: "Quarterly planning" })).toBeVisible();
    await expect(card.getByText("Corvane will record this meeting locally — no bot joins.")).toBeVisible();
    await expect(card.locator("[data-countdown]")).toHaveText(/^4:5\d$|^5:00$/);
    await expect(card.getByRole("button", { name: "Open & record locally" })).toBeVisible();
    await page.screenshot({ path: `${artefacts}notification-card.png` });

    await expect.poll(() => calls(page, "plugin:window|set_position")).toContainEqual({ label: "notification", x: 1488, y: 12 });
    const sizes = (await calls(page, "plugin:window|set_size")) as { width: number; height: number }[];
    const height = await card.evaluate((el) => Math.ceil(el.getBoundingClientRect().height));
    expect(sizes.at(-1)).toEqual({ label: "notification", width: 420, height });
    expect(await calls(page, "plugin:window|show")).toHaveLength(1);
    expect(await calls(page, "plugin:notification|notify")).toEqual([
      { options: { title: "Meeting reminder", body: "Quarterly planning starts in 5 min", sound: "default" } },
    ]);
    const saved = (await calls(page, "plugin:store|set")) as { key: string; at: string[]; value: unknown }[];
    expect(saved.map((s) => [s.key, s.at, s.value])).toEqual([
      ["preferences", ["windowGeometry", "notification-position"], { x: 1488, y: 12 }],
      ["preferences", ["windowGeometry", "notification-size"], { width: 420, height: 200 }],
    ]);

    // The same notice again raises no second notification.
    await relay(page, "notification:reminder", reminder(5));
    await relay(page, "notification:meeting-detected", { type: "calendar:meeting-detected", event: { id: "evt-2", title: "" }, source: "app" });
    await expect(page.locator("[data-card]")).toHaveAttribute("data-card", "detected-app");
    const notified = (await calls(page, "plugin:notification|notify")) as { options: { body: string } }[];
    expect(notified.map((n) => n.options.body)).toEqual(["Quarterly planning starts in 5 min", "app"]);
  });

  test("asks before stopping a running recording, and the answer stops it through the main window", async ({ page }) => {
    await openWindow(page);
    await relay(page, "hud:instant-meeting-recording", { recording: true, meetingId: "m-9" });
    await relay(page, "notification:meeting-detected", { type: "calendar:meeting-detected", event: { id: "evt-3", title: "Design crit" }, source: "calendar" });
    await page.getByRole("button", { name: "Finish current & record this instead" }).click();
    await expect(page.getByText("You have a recording in progress. Stopping it will start this one instead.")).toBeVisible();
    await page.screenshot({ path: `${artefacts}notification-question.png` });
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByRole("button", { name: "Finish current & record this instead" }).click();
    await page.getByRole("button", { name: "Stop & record this" }).click();
    await expect(page.locator("[data-card]")).toHaveAttribute("data-card", "none");
    expect(await page.evaluate(() => window.__bridgeEmits)).toEqual([{ label: "main", event: "instant-meeting:request-stop", payload: null }]);
    await expect.poll(() => calls(page, "plugin:window|hide")).toHaveLength(1);
  });

  test("speaks the user's language and closes on its dismiss button", async ({ page }) => {
    await openWindow(page, "de-DE", "de");
    await relay(page, "notification:reminder", reminder(0, "  "));
    const card = page.getByRole("region", { name: "Meeting-Hinweis" });
    await expect(card.getByRole("heading", { name: "Bevorstehendes Meeting" })).toBeVisible();
    await expect(card.getByRole("button", { name: "Öffnen & lokal aufnehmen" })).toBeVisible();
    await expect.poll(() => calls(page, "plugin:notification|notify")).toEqual([
      { options: { title: "Meeting-Erinnerung", body: "Bevorstehendes Meeting beginnt jetzt", sound: "default" } },
    ]);
    await card.getByRole("button", { name: "Schließen" }).click();
    await expect(page.locator("[data-card]")).toHaveAttribute("data-card", "none");
  });
});
