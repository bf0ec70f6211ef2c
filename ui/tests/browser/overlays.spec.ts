import { expect, test, type Page } from "@playwright/test";
import { answerLive } from "./bridge";
import { cloud, mintToken, newUser } from "./cloud";
import { emitNative, emitted, openPages, overlayReplies, windowCalls } from "./overlayPages";

// The hud listens from the same start-up step that asks for capture exclusion.
async function openHud(hud: Page) {
  await hud.goto("/");
  await expect.poll(() => hud.evaluate(() => window.__bridgeCalls.some((c) => c.cmd === "set_content_protection"))).toBe(true);
}

const speakerLine = (id: number, speaker: string | null, text: string, start_ms: number) => ({ id, isConfirmed: true, source: "speaker", speaker, text, confidence: 0.9, start_ms });
const micLine = (id: number, text: string, start_ms: number) => ({ id, isConfirmed: true, source: "microphone", speaker: "mic:0", text, confidence: 0.9, start_ms });

test.describe("the hud page", () => {
  test("asks for capture exclusion, starts on the coach tab and follows a recording into its transcript", async ({ context }) => {
    const { hud } = await openPages(context, [{ label: "hud", replies: overlayReplies }]);
    await openHud(hud);
    const panel = hud.getByRole("region", { name: "HUD Window" });
    await expect(panel).toHaveAttribute("data-tab", "coach");
    await expect(panel.locator("[data-hud-title]")).toHaveText("Coach Quor");
    await expect(panel.getByText("Connecting to coaching...")).toBeVisible();
    expect(await hud.evaluate(() => window.__bridgeCalls.filter((c) => c.cmd === "set_content_protection").length)).toBe(1);

    await emitNative(hud, "hud:instant-meeting-recording", { recording: true, meetingId: null });
    await expect(panel).toHaveAttribute("data-tab", "transcript");
    await expect(panel.locator(".hud-title")).toHaveText(/Transcript\s*Live/);
    await expect(panel.locator(".hud-legend")).toHaveText(/Virtual\s*·\s*In room\s*Click a name to rename/);

    await emitNative(hud, "hud:transcript-sync", {
      transcript: [
        speakerLine(1, "loop:1", "Shall we begin?", 4_000),
        speakerLine(2, null, "<img src=x onerror=\"document.title='owned'\">", 9_000),
        micLine(3, "Yes, let's.", 65_000),
      ],
      labels: {},
    });
    const lines = panel.locator(".hud-line");
    await expect(lines).toHaveCount(3);
    await expect(lines.nth(0)).toContainText("SPEAKER B");
    await expect(lines.nth(0)).toContainText("00:04");
    await expect(lines.nth(1)).toContainText("Virtual");
    await expect(lines.nth(1)).toContainText("<img src=x");
    await expect(lines.nth(2)).toHaveAttribute("data-source", "microphone");
    await expect(lines.nth(2)).toContainText("YOU");
    await expect(lines.nth(2)).toContainText("01:05");
    expect(await hud.title()).not.toBe("owned");
    // Only the line with a speaker id offers a rename.
    await expect(panel.locator("button.hud-line-label")).toHaveCount(1);

    await emitNative(hud, "hud:instant-meeting-recording", { recording: false });
    await expect(lines).toHaveCount(0);
  });

  test("keeps a two-hour transcript's document small and follows its end", async ({ context }) => {
    const { hud } = await openPages(context, [{ label: "hud", replies: overlayReplies }]);
    await openHud(hud);
    await emitNative(hud, "hud:instant-meeting-recording", { recording: true, meetingId: null });
    const transcript = Array.from({ length: 3000 }, (_, i) => (i % 2 ? micLine(i, `Reply ${i}.`, i * 2400) : speakerLine(i, "loop:0", `Point ${i}.`, i * 2400)));
    await emitNative(hud, "hud:transcript-sync", { transcript, labels: {} });
    await expect(hud.getByText("Reply 2999.")).toBeVisible();
    expect(await hud.locator(".hud-line").count()).toBeLessThan(60);
  });

  test("renames a speaker for the main window and keeps the name over a sync that still has the old one", async ({ context }) => {
    const { hud } = await openPages(context, [{ label: "hud", replies: overlayReplies }]);
    await openHud(hud);
    await emitNative(hud, "hud:instant-meeting-recording", { recording: true, meetingId: "m-1" });
    await emitNative(hud, "hud:transcript-sync", { transcript: [speakerLine(1, "loop:1", "Hello.", 1000)], labels: {} });
    const panel = hud.getByRole("region", { name: "HUD Window" });

    // Escape gives the old label back without a rename.
    await panel.getByRole("button", { name: "SPEAKER B" }).click();
    await expect(panel.getByLabel("Rename speaker")).toHaveValue("SPEAKER B");
    await panel.getByLabel("Rename speaker").fill("Nobody");
    await panel.getByLabel("Rename speaker").press("Escape");
    await expect(panel.getByRole("button", { name: "SPEAKER B" })).toBeVisible();

    await panel.getByRole("button", { name: "SPEAKER B" }).click();
    await panel.getByLabel("Rename speaker").fill("  Dana ");
    await panel.getByLabel("Rename speaker").press("Enter");
    await expect(panel.getByRole("button", { name: "Dana" })).toBeVisible();
    expect(await emitted(hud)).toEqual([{ label: "main", event: "hud:speaker-rename", payload: { speakerId: "loop:1", name: "Dana" } }]);
    expect(await windowCalls(hud)).toContain("set_focus hud");

    await emitNative(hud, "hud:transcript-sync", {
      transcript: [speakerLine(1, "loop:1", "Hello.", 1000), speakerLine(2, "loop:1", "Still me.", 3000)],
      labels: { "loop:1": "SPEAKER B" },
    });
    await expect(panel.locator(".hud-line")).toHaveCount(2);
    await expect(panel.getByRole("button", { name: "Dana" })).toHaveCount(2);
  });

  test("brightens under the cursor, drags from its header but not from its tabs, and closes into the pill", async ({ context }) => {
    const cursor = { x: 10, y: 10 };
    const { hud } = await openPages(context, [{ label: "hud", replies: overlayReplies, live: ["plugin:window|cursor_position"] }]);
    await answerLive(hud, "plugin:window|cursor_position", () => cursor);
    await openHud(hud);
    const panel = hud.getByRole("region", { name: "HUD Window" });
    // Hidden outside a recording, the hud does not poll the cursor.
    await hud.evaluate(() => new Promise((done) => setTimeout(done, 500)));
    expect(await hud.evaluate(() => window.__bridgeCalls.filter((c) => c.cmd === "plugin:window|cursor_position").length)).toBe(0);
    await emitNative(hud, "hud:instant-meeting-recording", { recording: true, meetingId: null });
    await expect(panel).toHaveCSS("opacity", "0.75");
    // The window spans 1400..1820 x 100..640: its bottom-right corner counts as over it.
    Object.assign(cursor, { x: 1820, y: 640 });
    await expect(panel).toHaveAttribute("data-hovered", "true");
    await expect(panel).toHaveCSS("opacity", "1");

    await hud.locator(".hud-title").dispatchEvent("mousedown", { button: 0 });
    await hud.getByRole("tab", { name: "Ask" }).dispatchEvent("mousedown", { button: 0 });
    await hud.getByRole("tab", { name: "Ask" }).click();
    await expect(panel).toHaveAttribute("data-tab", "ask");
    await expect(panel.getByRole("heading", { name: "Ask anything about this meeting" })).toBeVisible();
    expect((await windowCalls(hud)).filter((c) => c.startsWith("start_dragging"))).toEqual(["start_dragging hud"]);

    await hud.getByRole("button", { name: "Close" }).click();
    await expect.poll(() => windowCalls(hud)).toContain("hide hud");
    expect(await emitted(hud)).toEqual([{ label: "pill", event: "hud:visibility-changed", payload: { visible: false } }]);
    // Focusing a window maps it again: nothing may focus the hud once it is closed.
    const calls = await windowCalls(hud);
    expect(calls.slice(calls.lastIndexOf("hide hud"))).toEqual(["hide hud"]);
  });
});

test.describe("the pill page", () => {
  test("comes back to its saved place, moved onto the screen when it was off every monitor", async ({ context }) => {
    const stored = { language: "en", windowGeometry: { "pill-position": { x: 4000, y: 300 } } };
    const replies = {
      ...overlayReplies,
      "plugin:window|outer_size": { value: { width: 52, height: 92 } },
      "plugin:store|get": { value: [stored, true] },
    };
    const { pill } = await openPages(context, [{ label: "pill", replies }]);
    await pill.goto("/");
    await expect.poll(() => windowCalls(pill)).toEqual(['set_position pill {"x":1868,"y":300}']);
    // Nothing is shown while no recording runs.
    await expect(pill.getByRole("group", { name: "Stop Recording" })).toHaveCount(0);
  });
});

async function signedInMain() {
  const user = newUser();
  await cloud.seedUser(user, { organizations: [{ name: "ada-org", title: "Ada's", projects: ["main"] }] });
  return { authResolved: true, loggedIn: true, connected: true, authToken: mintToken(user), user: { email: user } };
}

test.describe("the main window, the hud and the pill together", () => {
  test("a recording brings up the hud with its transcript; closing the hud shows the pill, whose double-click brings the hud back", async ({ context }) => {
    const mainReplies = {
      ...overlayReplies,
      audio_get_recording_path: { value: "/home/ada/.local/share/corvane/logs/meeting-2.wav" },
      audio_start: { value: null },
      audio_stop: { value: null },
      audio_send_control: { value: null },
    };
    const app = await signedInMain();
    const pages = await openPages(context, [
      { label: "main", replies: mainReplies, seed: { app, daemon: true } },
      { label: "hud", replies: overlayReplies },
      { label: "pill", replies: { ...overlayReplies, "plugin:window|outer_size": { value: { width: 52, height: 92 } } } },
    ]);
    const { main, hud, pill } = pages;
    await Promise.all([openHud(hud), pill.goto("/")]);
    await expect.poll(() => windowCalls(pill)).toEqual(['set_position pill {"x":20,"y":200}']);
    await main.goto("/");
    await expect(main.locator("[data-workspace]")).toHaveText("Ada's");
    await main.locator('.sidebar [data-panel="meetings"]').click();
    await main.getByRole("button", { name: "New Meeting" }).click();
    await main.getByRole("menuitem", { name: "Record this device" }).click();
    await main.getByRole("button", { name: "Start recording", exact: true }).click();
    await expect(main.locator('[data-recording-view="live"]')).toHaveAttribute("data-recording", "true");

    await expect.poll(() => windowCalls(main)).toContain("show hud");
    const panel = hud.getByRole("region", { name: "HUD Window" });
    await expect(panel).toHaveAttribute("data-tab", "transcript");

    await emitNative(main, "audio_event", { kind: "confirmed", text: "Welcome, everyone.", source: "speaker", speaker: "loop:0", confidence: 0.9, start_ms: 1500, end_ms: 2500 });
    await expect(panel.locator(".hud-line")).toContainText(["Welcome, everyone."]);
    await expect(panel.locator(".hud-line").first()).toContainText("SPEAKER A");

    // A rename in the hud reaches the capture through the main window.
    await panel.getByRole("button", { name: "SPEAKER A" }).click();
    await panel.getByLabel("Rename speaker").fill("Kim");
    await panel.getByLabel("Rename speaker").press("Enter");
    await expect
      .poll(() => main.evaluate(() => window.__bridgeCalls.filter((c) => c.cmd === "audio_send_control").map((c) => c.args)))
      .toEqual([{ message: { type: "speaker_labels", labels: { "loop:0": "Kim" } } }]);
    await expect(main.locator(".transcript-line").first()).toContainText("Kim");
    await hud.screenshot({ path: "../build/web-artifacts/hud-transcript.png" });

    // The pill stays hidden while the hud is up, and takes its place when the hud is closed.
    const pillBody = pill.getByRole("group", { name: "Stop Recording" });
    await expect(pillBody).toBeVisible();
    expect((await windowCalls(pill)).filter((c) => !c.startsWith("set_position"))).toEqual([]);
    await panel.getByRole("button", { name: "Close" }).click();
    await expect.poll(() => windowCalls(pill)).toContain("show pill");
    await expect(pill.locator("[data-pill-clock]")).toHaveText(/^00:\d\d$/);
    await pill.screenshot({ path: "../build/web-artifacts/pill-recording.png" });

    await pillBody.dblclick();
    await expect.poll(async () => (await windowCalls(pill)).filter((c) => !c.startsWith("set_position"))).toEqual([
      "show pill",
      "hide pill",
      "show hud",
      "set_focus hud",
    ]);

    // Stopping hides the hud and leaves the pill hidden.
    await main.getByRole("button", { name: "Stop" }).first().click();
    await expect.poll(() => windowCalls(main)).toContain("hide hud");
    await expect(pillBody).toHaveCount(0);
    await expect(panel.locator(".hud-line")).toHaveCount(0);
  });
});
