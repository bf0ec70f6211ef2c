// Signing in as a user does it: the main window's real socket client talking to the stand-in
// daemon, which checks the code and issues the cloud token, and the cloud stand-in accepting that
// token through the daemon's tokens file.
import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import { freshInstall } from "./bridge";
import { cloud, newUser } from "./cloud";
import { signInTokensFile, signInDaemonDir } from "./cloudSettings";
import { openWithDaemon, StandIn, type ConnectionRecord } from "./daemon";

// The daemon's fixed ports are one test's at a time.
test.describe.configure({ mode: "default" });

const CODE = "424242";
const WORKSPACE = { organizations: [{ name: "analytical", title: "Analytical Engines", projects: ["difference"] }] };
const replies = { ...freshInstall, "plugin:opener|open_url": { value: null } };

let daemon: StandIn | undefined;
test.afterEach(async () => {
  await daemon?.stop();
  daemon = undefined;
});

async function start(user: string, env: Record<string, string> = {}): Promise<StandIn> {
  daemon = await StandIn.start({ CORVANE_DEV_DAEMON_CODE: CODE, CORVANE_DEV_DAEMON_EMAIL: user, ...env }, signInDaemonDir);
  return daemon;
}

async function openSignedOut(page: Page, script = {}) {
  await openWithDaemon(page, "/index.html", signInDaemonDir, { replies, ...script });
  await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "login");
}

// What the page sent the daemon, by type, over its authenticated connection.
async function sent(type: string): Promise<Record<string, unknown>[]> {
  const connections: ConnectionRecord[] = await daemon!.connections();
  return connections.flatMap((c) => c.frames.filter((f) => f.dir === "in" && f.message.type === type).map((f) => f.message));
}

// The cloud tokens the daemon has issued and not taken back, as the cloud stand-in reads them.
function issuedFor(user: string): string[] {
  const table = JSON.parse(readFileSync(signInTokensFile, "utf8")) as Record<string, string>;
  return Object.keys(table).filter((token) => table[token] === user);
}

async function enterCode(page: Page, code: string) {
  await page.getByLabel("Verification code").fill(code);
  await page.getByRole("button", { name: "Verify code" }).click();
}

async function throughTheEmailStep(page: Page, typed: string, user: string) {
  await page.getByLabel("Email address").fill(typed);
  await page.getByRole("button", { name: "Continue", exact: true }).click();
  await expect(page.getByRole("heading", { name: "Check your email" })).toBeVisible();
  await expect(page.getByText(`Code sent to ${user}`)).toBeVisible();
  // What a newcomer reads at the terminal.
  expect(daemon!.log()).toContain(`sign-in code for ${user}: ${CODE}`);
}

test.describe("signing in through the daemon", () => {
  test("with the e-mail code, after a wrong one, reaches the shell with the user's organization", async ({ page }) => {
    const user = newUser();
    await cloud.seedUser(user, WORKSPACE);
    await start(user);
    await openSignedOut(page);
    await throughTheEmailStep(page, `  ${user.toUpperCase()} `, user);
    await enterCode(page, "111111");
    await expect(page.getByText("That code is not valid. Check it and try again.")).toBeVisible();
    await expect(page.getByRole("heading", { name: "Check your email" })).toBeVisible();
    await enterCode(page, CODE);
    await expect(page.locator(".app-shell")).toBeVisible();
    await expect(page.locator("[data-workspace]")).toHaveText("Analytical Engines");
    // The profile's last organization was none of the user's: the first one became the last one.
    await expect.poll(async () => (await cloud.account(user)).me.config).toMatchObject({ lastOrg: { name: "analytical" } });
    expect(await sent("auth:otp-send")).toEqual([{ type: "auth:otp-send", email: user }]);
    expect((await sent("auth:otp-verify")).map((m) => [m.email, m.code])).toEqual([[user, "111111"], [user, CODE]]);
    // Every cloud request carried the token the daemon issued, and nothing was refused.
    const [token] = issuedFor(user);
    const seen = await cloud.requests(user);
    expect(seen.length).toBeGreaterThan(0);
    expect(seen.every((r) => r.authorization === `Bearer ${token}` && r.status !== 401)).toBe(true);
  });

  test("asks for the second factor the daemon wants, and its answer reaches the shell", async ({ page }) => {
    const user = newUser();
    await start(user);
    await daemon!.control("require-mfa", { on: true });
    await openSignedOut(page);
    await throughTheEmailStep(page, user, user);
    await enterCode(page, CODE);
    await expect(page.getByRole("heading", { name: "Two-factor authentication" })).toBeVisible();
    expect(issuedFor(user)).toEqual([]);
    await page.getByLabel("Verification code").fill("654321");
    await page.getByRole("button", { name: "Verify", exact: true }).click();
    await expect(page.locator(".app-shell")).toBeVisible();
    expect(await sent("auth:mfa-verify")).toEqual([{ type: "auth:mfa-verify", code: "654321" }]);
    expect(issuedFor(user)).toHaveLength(1);
  });

  test("through Google forwards the callback link once, and refuses links that only look like it", async ({ page }) => {
    const user = newUser();
    await start(user);
    await openSignedOut(page);
    await page.getByRole("button", { name: "Continue with Google" }).click();
    await expect
      .poll(() => page.evaluate(() => window.__bridgeCalls.filter((c) => c.cmd === "plugin:opener|open_url").length))
      .toBe(1);
    const link = "corvane://oauth/callback?code=abc&state=dev";
    await page.evaluate(
      ([good, long]) => {
        for (const bad of ["CORVANE://oauth/callback?code=x", "https://oauth/callback?code=x", "corvane://oauth.evil.test/cb?code=x", "corvane://oauth@evil.test/cb?code=x", long]) {
          window.__emitNative("deep-link-received", bad);
        }
        // The shell reports one opening through both of its events.
        window.__emitNative("deep-link://new-url", ["https://example.test/", good]);
        window.__emitNative("deep-link-received", good);
      },
      [link, `corvane://oauth/callback?code=${"x".repeat(4096)}`],
    );
    await expect(page.locator(".app-shell")).toBeVisible();
    // Whatever else was still on its way has had the time the sign-in took to arrive.
    expect(await sent("auth:oauth-callback")).toEqual([{ type: "auth:oauth-callback", url: link }]);
  });

  test("a callback link that launched the program is read at start and signs the user in", async ({ page }) => {
    const user = newUser();
    await start(user);
    const link = "corvane://oauth/callback?code=at-launch";
    await openWithDaemon(page, "/index.html", signInDaemonDir, { replies: { ...replies, "plugin:deep-link|get_current": { value: [link] } } });
    await expect(page.locator(".app-shell")).toBeVisible();
    expect(await sent("auth:oauth-callback")).toEqual([{ type: "auth:oauth-callback", url: link }]);
  });
});

test.describe("the cloud token from the daemon", () => {
  test("two 401s ask for one refresh, and the daemon's new token loads the account", async ({ page }) => {
    const user = newUser();
    await cloud.seedUser(user, WORKSPACE);
    await start(user, { CORVANE_DEV_DAEMON_SIGNED_IN: "1" });
    const [stale] = issuedFor(user);
    await cloud.revoke(stale!);
    await openWithDaemon(page, "/index.html", signInDaemonDir, { replies });
    await expect(page.locator("[data-workspace]")).toHaveText("Analytical Engines");
    const refused = (await cloud.requests(user)).filter((r) => r.status === 401);
    expect(new Set(refused.map((r) => r.path))).toEqual(new Set(["/v1/me", "/v1/organizations"]));
    expect(await sent("auth:refreshed")).toHaveLength(1);
    expect(await sent("auth:logout")).toHaveLength(0);
    const fresh = issuedFor(user).filter((t) => t !== stale);
    expect(fresh).toHaveLength(1);
    const ok = (await cloud.requests(user)).filter((r) => r.status === 200);
    expect(ok.every((r) => r.authorization === `Bearer ${fresh[0]}`)).toBe(true);
  });

  test("the same rejected token handed back asks for no second refresh, and the refused profile signs the user out", async ({ page }) => {
    const user = newUser();
    // A fixed token: the daemon's refresh hands back the very one the cloud refuses.
    await start(user, { CORVANE_DEV_DAEMON_SIGNED_IN: "1", CORVANE_DEV_DAEMON_JWT: "dev-jwt-always-the-same" });
    await cloud.revoke("dev-jwt-always-the-same");
    await openWithDaemon(page, "/index.html", signInDaemonDir, { replies });
    await expect.poll(() => sent("auth:logout"), { timeout: 30_000 }).toHaveLength(1);
    await expect(page.locator('[data-gate="sign-in"]')).toBeVisible();
    expect(await sent("auth:refreshed")).toHaveLength(1);
    // The profile and organizations with their retries, and nothing more.
    expect((await cloud.requests(user)).length).toBeLessThanOrEqual(6);
  });

  test("goes as a bearer header to the configured cloud origin only", async ({ page }) => {
    const user = newUser();
    await start(user, { CORVANE_DEV_DAEMON_SIGNED_IN: "1" });
    const elsewhere: (string | null)[] = [];
    // The page's own origin stands for any other address a record might carry.
    await page.route("**/elsewhere/**", (route) => {
      elsewhere.push(route.request().headers().authorization ?? null);
      return route.fulfill({ status: 200, contentType: "application/json", body: "{}" });
    });
    await openWithDaemon(page, "/index.html", signInDaemonDir, { replies, seed: {} });
    await expect(page.locator(".app-shell")).toBeVisible();
    const [token] = issuedFor(user);
    const status = await page.evaluate(() => window.__harnessApi!.get(`${location.origin}/elsewhere/picture.json`));
    expect(status).toBe(200);
    expect(elsewhere).toEqual([null]);
    const seen = await cloud.requests(user);
    expect(seen.length).toBeGreaterThan(0);
    expect(seen.every((r) => r.authorization === `Bearer ${token}`)).toBe(true);
  });
});

declare global {
  interface Window {
    __harnessApi?: { get(url: string): Promise<number | null> };
  }
}
