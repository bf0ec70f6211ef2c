import { expect, test } from "@playwright/test";
import { signedIn } from "./bridge";
import { openWithDaemon, StandIn } from "./daemon";
import { desktopReplies } from "./desktopBridge";

test.describe.configure({ mode: "default" });

let daemon: StandIn | undefined;
test.afterEach(async () => {
  await daemon?.stop();
  daemon = undefined;
});

test("Ctrl+K and Ctrl+/ open the palette and the daemon hears of each", async ({ page }) => {
  daemon = await StandIn.start({ CORVANE_DEV_DAEMON_SIGNED_IN: "1", CORVANE_DEV_DAEMON_JWT: signedIn.app.authToken });
  await openWithDaemon(page, "/", daemon.dataDir, { replies: desktopReplies });
  await expect(page.locator(".app-shell")).toBeVisible();
  const opened = async () =>
    (await daemon!.connections())
      .flatMap((c) => c.frames)
      .filter((f) => f.dir === "in" && f.message.type === "telemetry:track" && f.message.event === "Command palette opened")
      .map((f) => f.message.properties);
  await page.keyboard.press("Control+k");
  await expect(page.getByPlaceholder("Search commands…")).toBeFocused();
  await expect.poll(opened).toEqual([{ trigger: "shortcut" }]);
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+/");
  await expect(page.getByPlaceholder("Search commands…")).toBeFocused();
  await expect.poll(opened).toEqual([{ trigger: "shortcut" }, { trigger: "shortcut" }]);
});
