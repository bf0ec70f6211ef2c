// The Security tab and the account's deletion against the cloud stand-in: a second factor with a
// code made from the stand-in's secret (and a wrong one first), nothing secret left in what the
// page reports or keeps; a passkey through Chromium's virtual authenticator and one it refuses;
// logging out of every device; deleting the account after a hand-over and with a sole-member
// organization, and again after a failed step.

import { createHmac } from "node:crypto";
import { expect, test, type Page } from "@playwright/test";
import { cloud, control } from "./cloud";
import { cloudOrigin } from "./cloudSettings";
import { checkPage } from "./pageChecks";
import { openTab, sentToDaemon, signIn } from "./settingsPages";

// What an authenticator app shows for a base32 secret now.
function totp(secret: string, at = Date.now()): string {
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  let bits = "";
  for (const ch of secret) bits += alphabet.indexOf(ch).toString(2).padStart(5, "0");
  const key = Buffer.from(bits.match(/.{8}/g)!.map((b) => parseInt(b, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(at / 30_000)));
  const mac = createHmac("sha1", key).update(counter).digest();
  const o = mac[mac.length - 1]! & 15;
  return String((mac.readUInt32BE(o) & 0x7fffffff) % 1_000_000).padStart(6, "0");
}

const identity = (user: string) => control("GET", `identity?user=${encodeURIComponent(user)}`) as Promise<{ enrollments: { secret: string; verified: boolean }[]; passkeys: { name: string }[]; reauthCode: string | null }>;

async function typeCode(page: Page, dialog: ReturnType<Page["getByRole"]>, code: string) {
  await dialog.getByRole("textbox", { name: "Digit 1 of 6" }).fill(code);
}

test.describe("account security", () => {
  test("turns on a second factor with the authenticator's code, after a wrong one, and reports nothing secret", async ({ page }) => {
    const { user } = await signIn(page);
    await openTab(page, "profile:security");
    const section = page.getByRole("region", { name: /Two-factor authentication/ });
    await expect(section.getByText("Disabled")).toBeVisible();
    await checkPage(page, "security");
    await section.getByRole("button", { name: "Enable" }).click();
    const qr = page.getByRole("dialog", { name: "Scan this QR code" });
    const svg = qr.getByRole("img", { name: "QR code for your authenticator app" });
    await expect(svg).toBeVisible();
    expect(await svg.boundingBox()).toMatchObject({ width: 180, height: 180 });
    const secret = (await qr.getByTestId("setup-key").textContent())!.trim();
    expect((await identity(user)).enrollments.map((e) => e.secret)).toEqual([secret]);
    await checkPage(page, "second factor QR");
    await qr.getByRole("button", { name: "Continue" }).click();

    const confirm = page.getByRole("dialog", { name: "Enter the 6-digit code" });
    const wrong = totp(secret) === "000000" ? "111111" : "000000";
    await typeCode(page, confirm, wrong);
    await page.keyboard.press("Enter");
    await expect(confirm.getByRole("alert")).toHaveText("That code is not valid for this authenticator");
    await typeCode(page, confirm, totp(secret));
    await confirm.getByRole("button", { name: "Continue" }).click();
    const recovery = page.getByRole("dialog", { name: "Save your recovery code" });
    const recoveryCode = (await recovery.getByTestId("recovery-code").textContent())!.trim();
    expect(recoveryCode).toMatch(/^[0-9A-F-]{19}$/);
    await recovery.getByRole("button", { name: "Done" }).click();
    await expect(section.getByText("Enabled")).toBeVisible();
    expect((await identity(user)).enrollments).toMatchObject([{ verified: true }]);

    // Neither the secret nor the recovery code is kept or passed on by the page.
    const kept = await page.evaluate(() => JSON.stringify({ local: { ...localStorage }, session: { ...sessionStorage } }));
    const sent = JSON.stringify(await sentToDaemon(page));
    const crashes = JSON.stringify(await control("GET", "crash"));
    const asked = JSON.stringify((await cloud.requests(user)).map((r) => r.body));
    for (const [where, text] of Object.entries({ kept, sent, crashes, asked })) {
      expect(text, where).not.toContain(secret);
      expect(text, where).not.toContain(recoveryCode);
    }
    await expect(page.getByText(secret)).toHaveCount(0);
  });

  test("adds a passkey through the virtual authenticator, and says so when the user cancels one", async ({ page }) => {
    const { user } = await signIn(page, undefined, "http://localhost:4173/");
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("WebAuthn.enable");
    const { authenticatorId } = await cdp.send("WebAuthn.addVirtualAuthenticator", {
      options: { protocol: "ctap2", transport: "internal", hasResidentKey: true, hasUserVerification: true, isUserVerified: true, automaticPresenceSimulation: true },
    });
    await openTab(page, "profile:security");
    const passkeys = page.getByRole("region", { name: "Passkeys" });
    await expect(passkeys.getByText("You haven't added any passkeys yet.")).toBeVisible();

    await passkeys.getByRole("button", { name: "Add passkey" }).click();
    let dialog = page.getByRole("dialog", { name: "Name this passkey" });
    await dialog.getByRole("textbox", { name: "Passkey name" }).fill("Work laptop");
    await dialog.getByRole("button", { name: "Continue" }).click();
    await expect(dialog).toBeHidden();
    await expect(passkeys.getByText("Work laptop")).toBeVisible();
    await expect(passkeys.getByText("Never used")).toBeVisible();
    expect((await identity(user)).passkeys.map((p) => p.name)).toEqual(["Work laptop"]);
    const { credentials } = await cdp.send("WebAuthn.getCredentials", { authenticatorId });
    expect(credentials).toHaveLength(1);
    expect(credentials[0]!.rpId).toBe("localhost");

    // The user dismisses the browser's prompt: creation rejects as browsers reject a cancel (a
    // virtual authenticator cannot be dismissed).
    await page.evaluate(() => {
      navigator.credentials.create = () => Promise.reject(new DOMException("The operation either timed out or was not allowed.", "NotAllowedError"));
    });
    await passkeys.getByRole("button", { name: "Add passkey" }).click();
    dialog = page.getByRole("dialog", { name: "Name this passkey" });
    await dialog.getByRole("textbox", { name: "Passkey name" }).fill("Spare key");
    await dialog.getByRole("button", { name: "Continue" }).click();
    await expect(dialog.getByText("Couldn't register this passkey. Please try again.")).toBeVisible();
    await expect(dialog.getByRole("button", { name: "Continue" })).toBeEnabled();
    expect((await identity(user)).passkeys).toHaveLength(1);
    await page.keyboard.press("Escape");
    await expect(dialog).toBeHidden();

    await passkeys.getByRole("button", { name: "Delete Work laptop" }).click();
    await page.getByRole("alertdialog", { name: "Delete passkey" }).getByRole("button", { name: "Delete" }).click();
    await expect(passkeys.getByText("You haven't added any passkeys yet.")).toBeVisible();
  });

  test("logs out of every device: the cloud revokes the token and the daemon is told", async ({ page }) => {
    const { user, token } = await signIn(page);
    await openTab(page, "profile:security");
    const sessions = page.getByRole("list", { name: "Active sessions" });
    await expect(sessions.getByRole("listitem").first()).toContainText("This device");
    await expect(sessions.getByText("198.51.100.23")).toBeVisible();
    await page.getByRole("button", { name: "Log out all devices" }).click();
    const confirm = page.getByRole("alertdialog", { name: "Log out all devices" });
    await checkPage(page, "log out all");
    await confirm.getByRole("button", { name: "Log out all devices" }).click();
    await expect.poll(() => sentToDaemon(page)).toContainEqual({ type: "auth:logout" });
    // Home's lists read through POST too ("…/list"); the writes are what this checks.
    expect((await cloud.requests(user)).filter((r) => r.method === "POST" && !r.path.endsWith("/list")).map((r) => r.path)).toEqual(["/v1/auth/logout/all"]);
    const after = await fetch(`${cloudOrigin}/v1/me`, { headers: { Authorization: `Bearer ${token}` } });
    expect(after.status).toBe(401);
  });
});

test.describe("deleting the account", () => {
  const seed = {
    organizations: [
      { name: "acme", title: "Acme Inc", projects: ["main"] },
      { name: "solo", title: "Solo Ltd", projects: ["only"] },
    ],
    members: { acme: [{ personId: "p-grace", name: "Grace Hopper", email: "grace@acme.io", roleId: "preset:org:admin" }] },
  };

  test("hands Acme over, deletes Solo with the account in order, and signs out; a failed step can be tried again", async ({ page }) => {
    const { user } = await signIn(page, seed);
    const orgs = (await cloud.account(user)) as unknown as { organizations: { id: number; name: string }[] };
    const soloId = orgs.organizations.find((o) => o.name === "solo")!.id;
    await cloud.fault({ user, method: "DELETE", path: `/v1/organizations/${soloId}`, kind: "errors", status: 500, messages: ["Organization is busy"], times: 1 });
    await openTab(page, "profile:profile");
    await page.getByRole("region", { name: "DANGER ZONE" }).getByRole("button", { name: "Delete" }).click();

    const run = async (handOver: boolean) => {
      if (handOver) {
        const transfer = page.getByRole("dialog", { name: "Transfer ownership & delete account" });
        await transfer.getByRole("radio", { name: /Grace Hopper/ }).click();
        await checkPage(page, "transfer ownership");
        await transfer.getByRole("button", { name: "Continue" }).click();
      }
      const confirm = page.getByRole("dialog", { name: "Delete account" });
      await expect(confirm).toContainText("This will also permanently delete Solo Ltd, since you're its only member.");
      await confirm.getByRole("button", { name: "Delete" }).click();
      const reauth = page.getByRole("dialog", { name: "Check your email" });
      await expect(reauth).toContainText(`We've sent a verification code to ${user}.`);
      await expect.poll(async () => (await identity(user)).reauthCode).not.toBeNull();
      await typeCode(page, reauth, (await identity(user)).reauthCode!);
      await reauth.getByRole("button", { name: "Verify code" }).click();
      return reauth;
    };

    const first = await run(true);
    await expect(first.getByRole("alert")).toHaveText("Organization is busy");
    expect(await sentToDaemon(page)).not.toContainEqual({ type: "auth:logout" });
    await first.getByRole("button", { name: "Cancel" }).click();

    // Acme has its new owner: the second try asks about it no more.
    await page.getByRole("region", { name: "DANGER ZONE" }).getByRole("button", { name: "Delete" }).click();
    await run(false);
    await expect.poll(() => sentToDaemon(page)).toContainEqual({ type: "auth:logout" });
    const writes = (await cloud.requests(user))
      .filter((r) => r.method !== "GET" && r.path !== "/v1/me" && !r.path.endsWith("/list"))
      .map((r) => `${r.method} ${r.path} ${r.status}`);
    expect(writes).toEqual([
      "POST /v1/auth/reauth/start 200",
      "POST /v1/auth/reauth/complete 200",
      "PATCH /v1/acme/members/p-grace/role 200",
      `DELETE /v1/organizations/${soloId} 500`,
      "POST /v1/auth/reauth/start 200",
      "POST /v1/auth/reauth/complete 200",
      `DELETE /v1/organizations/${soloId} 204`,
      "POST /v1/auth/account/delete 204",
    ]);
  });
});
