// The settings view against the cloud stand-in and a scripted daemon link: the profile's name,
// username and photo, saved and not saved; connecting and disconnecting Google Calendar, and a
// calendar of another workspace; a key binding stored and working at once; a regional change that
// keeps the rest of the profile's config and a refused one put back; the meeting alert switches.
// No serious or critical accessibility finding in either theme, nothing wider than 1024×720.

import { expect, test, type Page } from "@playwright/test";
import { answerLive, installBridge, type Reply } from "./bridge";
import { checkPage } from "./pageChecks";
import { cloud, control, daemon, mintToken, newUser } from "./cloud";
import { desktopReplies } from "./desktopBridge";

type Seen = Awaited<ReturnType<typeof cloud.requests>>[number];

const PHOTO_BYTES = 3 * 1024 * 1024 + 17;

const settingsReplies: Record<string, Reply> = {
  ...desktopReplies,
  "plugin:app|version": { value: "0.2.0-64" },
  audio_list_devices: { value: ["Built-in Microphone", "USB Headset"] },
  audio_list_output_devices: { value: ["Speakers"] },
  audio_check_microphone_permission: { value: 1 },
  audio_check_full_disk_access_permission: { value: 1 },
};

async function openSettings(page: Page, world: Record<string, unknown> = {}): Promise<{ user: string; personId: string }> {
  const user = newUser();
  await cloud.seedUser(user, world);
  const token = mintToken(user);
  const app = { authResolved: true, loggedIn: true, connected: true, authToken: token, user: { email: user } };
  await answerLive(page, "plugin:fs|read_file_range", (args) => {
    const { offset, length } = args as { offset: number; length: number };
    const end = Math.min(PHOTO_BYTES, offset + length);
    const bytes = Buffer.alloc(Math.max(0, end - offset), 0x5a);
    return { data: bytes.toString("base64"), size: PHOTO_BYTES, stamp: "photo-1" };
  });
  await installBridge(page, {
    label: "main",
    replies: { ...settingsReplies, "plugin:dialog|open": { value: ["/home/ada/Pictures/portrait.webp"] } },
    seed: { app, daemon: true },
    live: ["plugin:fs|read_file_range"],
  });
  await page.setViewportSize({ width: 1024, height: 720 });
  await page.goto("/");
  await page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: "Settings", exact: true }).click();
  await expect(page.getByRole("heading", { name: "Settings", level: 1 })).toBeVisible();
  const me = (await cloud.account(user)).me;
  return { user, personId: String(me.personId) };
}

const tab = (page: Page, id: string) => page.locator(`[data-tab="${id}"]`).first().click();
const seen = async (user: string, method: string, path: string): Promise<Seen[]> => (await cloud.requests(user)).filter((r) => r.method === method && r.path === path);
const sentOf = async (page: Page, type: string) => (await daemon.sent(page)).filter((m) => m.type === type);


test.describe("the settings view", () => {
  test("opens with Ctrl+, and closes with it again; every personal tab passes the checks", async ({ page }) => {
    // Seven tabs, each checked by axe in two themes: generous on a busy machine.
    test.setTimeout(240_000);
    await openSettings(page);
    await page.keyboard.press("Control+,");
    await expect(page).toHaveURL(/\/$/);
    await page.keyboard.press("Control+,");
    await expect(page).toHaveURL(/\/settings$/);
    for (const id of ["profile:profile", "profile:connections", "profile:audio", "profile:shortcuts", "profile:regional", "profile:about", "project:notifications"]) {
      await tab(page, id);
      await expect(page.locator(`.settings-view[data-view="${id}"]`)).toBeVisible();
      await expect(page.locator(".settings-tab").first()).toBeVisible();
      await checkPage(page, id);
      await page.screenshot({ path: `../build/web-artifacts/settings/${id.replace(":", "-")}.png` });
    }
    await tab(page, "profile:about");
    await expect(page.getByText("Version 0.2.0-64")).toBeVisible();
  });

  test("saves a changed name and a free username, and neither an emptied name nor a taken username", async ({ page }) => {
    const { user } = await openSettings(page, { takenTitles: { person_slug: ["grace"] } });
    const name = page.getByRole("textbox", { name: "Your name" });
    await expect(name).not.toHaveValue("");
    await name.fill("  Ada King ");
    await name.blur();
    await expect(page.getByText("Name updated")).toBeVisible();
    await name.fill("");
    await name.blur();
    await expect(name).toHaveValue("Ada King");
    // The profile is written by the regional sync too; only the name's writes count here.
    const names = (await seen(user, "PUT", "/v1/me")).map((r) => r.body as Record<string, unknown>).filter((b) => "name" in b);
    expect(names).toEqual([{ name: "Ada King" }]);
    expect((await cloud.account(user)).me.name).toBe("Ada King");

    const username = page.getByRole("textbox", { name: "Username" });
    await username.fill("grace");
    await expect(page.getByText("This username is already taken")).toBeVisible();
    await username.blur();
    // Left before the pause ended: the answer for this very text decides.
    await username.fill("ada-king");
    await username.blur();
    await expect(page.getByText("Username updated")).toBeVisible();
    expect((await seen(user, "PUT", "/v1/me/settings")).map((r) => r.body)).toEqual([{ slug: "ada-king" }]);
    const checks = (await seen(user, "POST", "/v1/check-title")).map((r) => (r.body as { fieldValue: string }).fieldValue);
    expect(checks).toContain("grace");
    expect(checks).toContain("ada-king");
  });

  test("uploads a photo of several megabytes as one image part, and shows the failure when it is refused", async ({ page }) => {
    const { user, personId } = await openSettings(page);
    await page.getByRole("button", { name: "Change photo" }).click();
    await expect.poll(async () => (await seen(user, "POST", `/v1/people/${personId}`)).map((r) => r.status)).toEqual([200]);
    const [upload] = await seen(user, "POST", `/v1/people/${personId}`);
    expect(upload!.body).toEqual({ parts: [{ field: "image", fileName: "portrait.webp", type: "image/webp", size: PHOTO_BYTES }] });
    expect(upload!.authorization).toMatch(/^Bearer /);
    // The profile now names the photo, served with the type and size it was sent with.
    const picture = String((await cloud.account(user)).me.picture);
    expect(picture).toMatch(/\/content\/photos\//);
    const served = await page.request.get(picture);
    expect([served.status(), served.headers()["content-type"], (await served.body()).length]).toEqual([200, "image/webp", PHOTO_BYTES]);
    await expect.poll(async () => (await seen(user, "GET", "/v1/me")).length).toBeGreaterThan(1);

    await cloud.fault({ user, method: "POST", path: `/v1/people/${personId}`, kind: "status", status: 413, body: { error: { message: "too large" } }, times: 1 });
    await page.getByRole("button", { name: "Change photo" }).click();
    await expect(page.getByText("Couldn't upload your photo. Please try again.")).toBeVisible();
  });

  test("connects Google Calendar through the daemon and disconnects it; another workspace's calendar stays", async ({ page }) => {
    const { user } = await openSettings(page, { integrations: [{ id: "int-other", type: "google", status: "active", labels: ["EMAIL"], projectId: 424242 }] });
    await tab(page, "profile:connections");
    const calendar = page.locator('[data-row="google-calendar"]');
    const gmail = page.locator('[data-row="gmail"]');
    await expect(gmail.getByText("In another workspace")).toBeVisible();
    await expect(gmail.getByRole("button", { name: "Disconnect Gmail" })).toBeDisabled();

    await calendar.getByRole("button", { name: "Connect Google Calendar" }).click();
    await expect.poll(() => sentOf(page, "calendar:google-initiate")).toHaveLength(1);
    // What the daemon does once the user has given consent.
    await control("POST", "integrations", { user, label: "CALENDAR" });
    await daemon.deliver(page, { type: "calendar:connected" });
    await expect(calendar.getByText("Connected", { exact: true })).toBeVisible();

    await calendar.getByRole("button", { name: "Disconnect Google Calendar" }).click();
    const [sent] = await sentOf(page, "integrations:disconnect");
    expect(sent).toMatchObject({ label: "CALENDAR", integrationId: expect.stringMatching(/^int-calendar-/) });
    await expect(gmail.getByRole("button", { name: "Disconnect Gmail" })).toBeDisabled();
    await control("POST", "integrations/remove", { user, integrationId: sent!.integrationId });
    await daemon.deliver(page, { type: "integrations:disconnected", integrationId: sent!.integrationId });
    await expect(calendar.getByRole("button", { name: "Connect Google Calendar" })).toBeEnabled();
    await expect(gmail.getByText("In another workspace")).toBeVisible();
  });

  test("stores a new binding for the command palette, which works at once", async ({ page }) => {
    await openSettings(page);
    await tab(page, "profile:shortcuts");
    const row = page.getByRole("group", { name: "Open command palette" });
    await row.getByRole("button", { name: "Shift" }).click();
    await row.getByRole("combobox", { name: "Key" }).click();
    await page.getByRole("option", { name: "P", exact: true }).click();
    await expect(row.getByRole("combobox", { name: "Key" })).toHaveText("P");
    const writes = await page.evaluate(() => window.__bridgeCalls.filter((c) => c.cmd === "plugin:store|set").map((c) => c.args));
    expect(writes).toContainEqual(expect.objectContaining({ key: "preferences", at: ["shortcuts"], value: { commandPalette: { modifiers: ["shift", "ctrl"], key: "P" } } }));
    await page.locator("main").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("Control+Shift+P");
    await expect(page.getByPlaceholder("Search commands…")).toBeFocused();
  });

  test("writes a regional change into the profile's config keeping the rest, and puts a refused one back", async ({ page }) => {
    const { user } = await openSettings(page, { me: { config: { theme: "kept", regional: { currency: "EUR" } } } });
    await tab(page, "profile:regional");
    await page.getByRole("combobox", { name: "Date format" }).click();
    await page.getByRole("option", { name: "YYYY-MM-DD" }).click();
    // The tab's writes, told from any other profile write by the date format they carry.
    const regionalPuts = async () =>
      (await seen(user, "PUT", "/v1/me")).filter((r) => (r.body as { config?: { regional?: { dateFormat?: string } } }).config?.regional?.dateFormat === "YYYY-MM-DD");
    await expect.poll(async () => (await regionalPuts()).length).toBe(1);
    const { config } = (await cloud.account(user)).me as { config: Record<string, unknown> };
    expect(config).toMatchObject({ theme: "kept", lastOrg: expect.any(Object), lastProject: expect.any(Object) });
    expect(config.regional).toMatchObject({ currency: "EUR", dateFormat: "YYYY-MM-DD" });

    await cloud.fault({ user, method: "PUT", path: "/v1/me", kind: "status", status: 500, times: 1 });
    await page.getByRole("combobox", { name: "Currency", exact: true }).click();
    await page.getByRole("option", { name: "GBP (£)" }).click();
    await expect.poll(async () => (await regionalPuts()).length).toBe(2);
    await expect(page.getByRole("combobox", { name: "Currency", exact: true })).toHaveText("EUR (€)");
    expect(((await cloud.account(user)).me.config as { regional: { currency: string } }).regional.currency).toBe("EUR");
  });

  test("sends the meeting alert switches to the daemon and picks a microphone", async ({ page }) => {
    await openSettings(page);
    await tab(page, "project:notifications");
    const scheduled = page.getByRole("switch", { name: /Scheduled meetings/ });
    await expect(scheduled).toBeEnabled();
    await page.getByRole("switch", { name: /Auto-detected meetings/ }).click();
    await page.getByRole("combobox", { name: "Notify me" }).click();
    await page.getByRole("option", { name: "5 minutes before", exact: true }).click();
    await scheduled.click();
    await expect(page.getByRole("combobox", { name: "Notify me" })).toHaveCount(0);
    await expect.poll(() => sentOf(page, "settings:set")).toEqual([
      { type: "settings:set", key: "auto_detect_meetings", value: true },
      { type: "settings:set", key: "meeting_reminder_minutes", value: "5" },
      { type: "settings:set", key: "scheduled_meetings", value: false },
    ]);

    await tab(page, "profile:audio");
    const input = page.getByRole("combobox", { name: "Input Device" });
    await expect(input).toHaveText("Built-in Microphone");
    await input.click();
    await page.getByRole("option", { name: "USB Headset" }).click();
    await expect.poll(async () => (await sentOf(page, "settings:set")).at(-1)).toEqual({ type: "settings:set", key: "mic_device", value: "USB Headset" });
  });
});
