import { expect, test } from "@playwright/test";
import { freshInstall, signedIn } from "./bridge";
import { openWithDaemon as open, StandIn, type ConnectionRecord } from "./daemon";

// One stand-in at a time: the page's security policy admits only the daemon's fixed ports.
test.describe.configure({ mode: "default" });

let daemon: StandIn | undefined;
test.afterEach(async () => {
  await daemon?.stop();
  daemon = undefined;
});

const authed = (cs: ConnectionRecord[]) => cs.filter((c) => c.authed);
const types = (c: ConnectionRecord, dir: "in" | "out") => c.frames.filter((f) => f.dir === dir).map((f) => f.message.type);

test("the main window authenticates first, asks for its state in order, and reaches sign-in", async ({ page }) => {
  daemon = await StandIn.start();
  await open(page, "/index.html", daemon.dataDir);
  await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "login");
  await expect.poll(async () => authed(await daemon!.connections()).length).toBe(1);
  const [main] = authed(await daemon.connections());
  expect(types(main!, "in").slice(0, 5)).toEqual(["auth", "auth:me", "deal:fetch", "settings:get", "agent-chats:list"]);
  // The page view tracked before the socket opened waited for it, and came after the start-up requests.
  const tracked = main!.frames.filter((f) => f.dir === "in" && f.message.type === "telemetry:track");
  expect(tracked.map((f) => f.message)).toContainEqual({ type: "telemetry:track", event: "Page viewed", properties: { path: "/index.html" } });
  expect(types(main!, "in").slice(5).every((t) => t === "telemetry:track")).toBe(true);
  // The token reached the daemon (it authenticated) and the record never holds it.
  expect(main!.frames[0]!.message).toEqual({ type: "auth", token: "<redacted>" });
  expect(types(main!, "out").slice(0, 2)).toEqual(["app:state", "auth:state"]);
});

test("a signed-in daemon takes the main window past the gate to the application shell", async ({ page }) => {
  // Its cloud token is the one the cloud stand-in accepts, so the account loads.
  daemon = await StandIn.start({ CORVANE_DEV_DAEMON_SIGNED_IN: "1", CORVANE_DEV_DAEMON_JWT: signedIn.app.authToken });
  await open(page, "/index.html", daemon.dataDir);
  await expect(page.locator(".app-shell")).toBeVisible();
  await expect(page.locator("[data-gate]")).toHaveCount(0);
});

test("a daemon that never says who is signed in leads to the daemon error, with Repair when it is due", async ({ page }) => {
  daemon = await StandIn.start({ CORVANE_DEV_DAEMON_MODE: "silent" });
  await page.clock.install();
  await open(page, "/index.html", daemon.dataDir, { replies: { ...freshInstall, get_daemon_repair_status: { value: 2 } } });
  await expect.poll(async () => authed(await daemon!.connections()).length).toBe(1);
  await expect(page.getByText("Starting Assistant...")).toBeVisible();
  await page.clock.fastForward(20_500);
  await expect(page.getByRole("heading", { name: "Could not connect to Corvane daemon" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Repair Installation" })).toBeVisible();
});

test("the daemon going away shows the offline lock, and a restarted daemon with a new token is back without a reload", async ({ page }) => {
  daemon = await StandIn.start();
  const dataDir = daemon.dataDir;
  await open(page, "/index.html", dataDir);
  await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "login");
  const firstToken = daemon.token();
  await daemon.stop(true);
  await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "offline");
  await expect(page.getByText("The app stays locked until the daemon is reachable.")).toBeVisible();
  await page.evaluate(() => ((window as unknown as { __marker: number }).__marker = 1));
  daemon = await StandIn.start({}, dataDir);
  expect(daemon.token()).not.toBe(firstToken);
  await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "login", { timeout: 20_000 });
  expect(await page.evaluate(() => (window as unknown as { __marker?: number }).__marker)).toBe(1);
  expect(authed(await daemon.connections())).toHaveLength(1);
});

test("bad frames from the daemon change nothing, and only web links are opened", async ({ page }) => {
  daemon = await StandIn.start();
  await open(page, "/index.html", daemon.dataDir, { replies: { ...freshInstall, "plugin:opener|open_url": { value: null } } });
  await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "login");
  for (const kind of ["unparsable", "binary", "oversized", "not-a-message"]) await daemon.control("malformed", { kind });
  await daemon.control("push", { message: { type: "auth:url", url: "javascript:alert(1)" } });
  await daemon.control("push", { message: { type: "auth:url", url: "http://accounts.corvane.test/plain" } });
  await daemon.control("push", { message: { type: "auth:url", url: "https://accounts.corvane.test/ok" } });
  await daemon.control("push", { message: { type: "status", state: "warning", msg: "Still here after the noise", toast: true } });
  await expect(page.getByText("Still here after the noise")).toBeVisible();
  await expect(page.locator('[data-gate="sign-in"]')).toBeVisible();
  const opened = await page.evaluate(() => window.__bridgeCalls.filter((c) => c.cmd === "plugin:opener|open_url").map((c) => c.args));
  expect(opened).toEqual([{ url: "https://accounts.corvane.test/ok" }]);
});

test("the hud and notification windows authenticate on their own sockets and the notification window answers a reminder on its own socket", async ({ browser }) => {
  daemon = await StandIn.start();
  const hud = await browser.newPage();
  const notification = await browser.newPage();
  await open(hud, "/?window=hud", daemon.dataDir, { label: "hud" });
  await open(notification, "/?window=notification", daemon.dataDir, { label: "notification" });
  await expect.poll(async () => authed(await daemon!.connections()).length).toBe(2);
  await daemon.control("reminder", { minutesUntil: 5 });
  await notification.getByRole("button", { name: "Open & record locally" }).click();
  await expect(notification.locator("[data-card]")).toHaveAttribute("data-card", "none");
  // The answer goes back on the notification window's own socket, each message with its id.
  await expect.poll(async () => authed(await daemon!.connections()).map((c) => types(c, "in").join(" ")).sort()).toEqual([
    "auth",
    "auth notification:action notification:dismiss",
  ]);
  const answered = authed(await daemon.connections()).find((c) => types(c, "in").length === 3)!;
  const [action, dismiss] = answered.frames.filter((f) => f.dir === "in").slice(1).map((f) => f.message);
  expect(action).toMatchObject({ action: "take-notes", meetingId: expect.stringMatching(/^event-\d+$/), correlationId: expect.stringMatching(/^corr_[0-9a-f]{12}$/) });
  expect(dismiss).toMatchObject({ meetingId: action!.meetingId });
  await hud.close();
  await notification.close();
});
