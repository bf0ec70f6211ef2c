import { expect, test, type Page } from "@playwright/test";
import { freshInstall, installBridge } from "./bridge";
import { cloud, daemon, mintToken, newUser } from "./cloud";

const replies = { ...freshInstall, "plugin:opener|open_url": { value: null } };

async function openSignedOut(page: Page) {
  await installBridge(page, { label: "main", replies, seed: { app: { authResolved: true, connected: true }, daemon: true } });
  await page.goto("/index.html");
  await expect(page.locator('[data-gate="sign-in"]')).toHaveAttribute("data-mode", "login");
}

async function openSignedIn(page: Page, user: string, token: string) {
  const app = { authResolved: true, loggedIn: true, connected: true, authToken: token, user: { email: user } };
  await installBridge(page, { label: "main", replies, seed: { app, daemon: true } });
  await page.goto("/index.html");
}

const sentOf = async (page: Page, type: string) => (await daemon.sent(page)).filter((m) => m.type === type);

async function throughTheCode(page: Page, typed: string) {
  await page.getByLabel("Email address").fill(typed);
  await page.getByRole("button", { name: "Continue", exact: true }).click();
  await expect.poll(() => sentOf(page, "auth:otp-send")).toHaveLength(1);
  await daemon.deliver(page, { type: "auth:otp-sent", email: typed.trim().toLowerCase() });
  await expect(page.getByRole("heading", { name: "Check your email" })).toBeVisible();
  await expect(page.getByText(`Code sent to ${typed.trim().toLowerCase()}`)).toBeVisible();
  await page.getByLabel("Verification code").fill("424242");
  await page.getByRole("button", { name: "Verify code" }).click();
}

// What the daemon cannot be made to do on demand (a second factor refused, a cloud that hangs or
// fails) with a scripted daemon link; the flows through the stand-in daemon are in
// signin.daemon.spec.ts.
test.describe("signing in", () => {
  test("with an e-mail code reaches the shell with the user's organization", async ({ page }) => {
    const user = newUser();
    await cloud.seedUser(user, { organizations: [{ name: "analytical", title: "Analytical Engines", projects: ["difference"] }] });
    await openSignedOut(page);
    await throughTheCode(page, `  ${user.toUpperCase()} `);
    const sent = await daemon.sent(page);
    expect(sent.filter((m) => m.type !== "telemetry:track")).toEqual([
      { type: "auth:otp-send", email: user },
      { type: "auth:otp-verify", email: user, code: "424242" },
    ]);
    expect(sent.filter((m) => m.type === "telemetry:track").map((m) => m.event)).not.toContain("Signed in");
    const token = mintToken(user);
    await daemon.deliver(page, { type: "auth:state", loggedIn: true, jwt: token, user: { email: user }, isOnBoarded: true });
    await expect(page.locator(".app-shell")).toBeVisible();
    await expect(page.locator("[data-workspace]")).toHaveText("Analytical Engines");
    await expect.poll(async () => (await sentOf(page, "telemetry:track")).filter((m) => m.event === "Signed in")).toEqual([
      { type: "telemetry:track", event: "Signed in", properties: {} },
    ]);
    // The profile's last organization is not one of the user's: the first one became the last one.
    await expect.poll(async () => (await cloud.account(user)).me.config).toMatchObject({ lastOrg: { name: "analytical" } });
    // The projects follow the profile's mended last organization, after its write and re-read.
    await expect
      .poll(async () => (await cloud.requests(user)).map((r) => `${r.method} ${r.path}`))
      .toEqual(expect.arrayContaining(["GET /v1/me", "GET /v1/organizations", "PUT /v1/me", "GET /v1/analytical/projects"]));
    expect((await cloud.requests(user)).every((r) => r.authorization === `Bearer ${token}`)).toBe(true);
  });

  test("asks for the second factor and lets the user try again after a wrong one", async ({ page }) => {
    const user = newUser();
    await openSignedOut(page);
    await throughTheCode(page, user);
    await daemon.deliver(page, { type: "auth:mfa-required" });
    await expect(page.getByRole("heading", { name: "Two-factor authentication" })).toBeVisible();
    await expect(page.getByLabel("Verification code")).toBeFocused();
    await page.getByLabel("Verification code").fill("111111");
    const verify = page.getByRole("button", { name: "Verify", exact: true });
    await verify.click();
    await expect(verify).toBeDisabled();
    await daemon.deliver(page, { type: "auth:error", error: "That code is not right" });
    await expect(page.getByText("That code is not right")).toBeVisible();
    await expect(verify).toBeEnabled();
    await page.getByLabel("Verification code").fill("222222");
    await verify.click();
    expect((await sentOf(page, "auth:mfa-verify")).map((m) => m.code)).toEqual(["111111", "222222"]);
    await daemon.deliver(page, { type: "auth:state", loggedIn: true, jwt: mintToken(user), user: { email: user }, isOnBoarded: true });
    await expect(page.locator(".app-shell")).toBeVisible();
  });
});

test.describe("the account bootstrap", () => {
  const workspace = (me: Record<string, unknown>) => ({
    organizations: [{ name: "analytical", title: "Analytical Engines", projects: ["difference"] }],
    me: { config: { lastOrg: { name: "analytical" }, lastProject: { name: "difference" }, ...me } },
    agentChats: [{ chat_id: "c1", summary: "Pricing questions", mode: "ask", created_at: "2026-12-01T10:00:00Z", updated_at: "2026-12-01T10:05:00Z" }],
  });
  const storedRegional = (page: Page) =>
    page.evaluate(() =>
      window.__bridgeCalls
        .filter((c) => c.cmd === "plugin:store|set" && (c.args as { at?: string[] }).at?.join("/") === "regional")
        .map((c) => (c.args as { value?: unknown }).value ?? null)
        .at(-1),
    );

  test("fetches the workspace's lists and assistant chats ahead, and writes a fresh installation's formats to the profile", async ({ page }) => {
    const user = newUser();
    await cloud.seedUser(user, workspace({}));
    await openSignedIn(page, user, mintToken(user));
    await expect(page.locator(".app-shell")).toBeVisible();
    await expect
      .poll(async () => (await cloud.requests(user)).map((r) => `${r.method} ${r.path.split("?")[0]}`))
      .toEqual(
        expect.arrayContaining([
          "GET /v1/analytical/members",
          "GET /v1/analytical/projects/difference/members",
          "GET /v1/analytical/projects/difference/agent-chats",
        ]),
      );
    // Nothing stored here yet: the system's language goes to the profile, beside the workspace.
    await expect
      .poll(async () => (await cloud.account(user)).me.config)
      .toMatchObject({ lastOrg: { name: "analytical" }, lastProject: { name: "difference" }, regional: { language: "en-US", locale: "en-US" } });
  });

  test("takes the regional formats the profile holds, the interface language with them, and writes nothing back", async ({ page }) => {
    const user = newUser();
    await cloud.seedUser(user, workspace({ regional: { language: "de", dateFormat: "YYYY-MM-DD", timeFormat: "noon" } }));
    await openSignedIn(page, user, mintToken(user));
    await expect(page.locator("html")).toHaveAttribute("lang", "de");
    await expect.poll(() => storedRegional(page)).toMatchObject({ dateFormat: "YYYY-MM-DD", language: "de", locale: "de" });
    expect(await storedRegional(page)).not.toHaveProperty("timeFormat");
    expect((await cloud.requests(user)).filter((r) => r.method === "PUT")).toEqual([]);
  });

  test("shows its error screen after 20 s without an answer, and Retry loads the account", async ({ page }) => {
    const user = newUser();
    await cloud.fault({ user, path: "/v1/me", kind: "hang", times: 1 });
    await page.clock.install();
    await openSignedIn(page, user, mintToken(user));
    await expect(page.getByText("Loading...")).toBeVisible();
    await expect.poll(async () => (await cloud.requests(user)).some((r) => r.path === "/v1/me")).toBe(true);
    await page.clock.fastForward(19_000);
    await expect(page.getByText("Loading...")).toBeVisible();
    await page.clock.fastForward(1_500);
    await expect(page.getByRole("heading", { name: "Could not load your account" })).toBeVisible();
    await page.getByRole("button", { name: "Retry" }).click();
    await expect(page.locator(".app-shell")).toBeVisible();
  });

  test("shows its error screen when the profile fails with an empty 500", async ({ page }) => {
    const user = newUser();
    await cloud.fault({ user, path: "/v1/me", kind: "status", status: 500 });
    await openSignedIn(page, user, mintToken(user));
    await expect(page.getByRole("heading", { name: "Could not load your account" })).toBeVisible();
    // Retried twice, as the profile's family says, then given up.
    expect((await cloud.requests(user)).filter((r) => r.path === "/v1/me").map((r) => r.status)).toEqual([500, 500, 500]);
  });
});
