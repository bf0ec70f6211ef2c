// @vitest-environment jsdom
import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Toaster } from "sonner";
import { beforeEach, describe, expect, it } from "vitest";
import { configureFormatters } from "../../../lib/format";
import { accountDeletionRunning } from "../../../stores/accountDeletion";
import { renderScreen, type CloudRequest, type CloudRoutes } from "../../../test/renderScreen";
import { DangerZone } from "./DangerZone";
import { SecurityTab } from "./SecurityTab";

beforeEach(() => {
  configureFormatters(() => ({ locale: "en-US", dateFormat: "MM/DD/YYYY", timeFormat: "12h", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before" }));
});

const secret = "JBSWY3DPEHPK3PXP";
const lists = (more: CloudRoutes = {}): CloudRoutes => ({
  "GET /v1/auth/mfa/enrollments": { body: [] },
  "GET /v1/auth/passkeys": { body: [{ id: "k1", device: "mac", lastUsedAt: "2026-03-05T10:00:00Z" }, { id: "k2", name: "Work key", device: "security-key" }] },
  "GET /v1/auth/sessions": {
    body: [
      { id: "s1", deviceName: "Chrome on Linux", lastActiveAt: "bad", ip: "10.0.0.9" },
      { id: "s2", deviceName: "Corvane desktop", current: true, lastActiveAt: "2026-03-05T10:00:00Z" },
    ],
  },
  ...more,
});
const paths = (requests: CloudRequest[], method: string) => requests.filter((r) => r.method === method).map((r) => r.path);

describe("the security tab", () => {
  it("turns on a second factor: QR and setup key, a wrong code, then the recovery code", async () => {
    let enrolled = false;
    const view = renderScreen(<SecurityTab />, {
      app: { connected: true },
      cloud: lists({
        "GET /v1/auth/mfa/enrollments": () => ({ body: enrolled ? [{ id: "e1", verified: true }] : [{ id: "e0", verified: false }] }),
        "POST /v1/auth/mfa/enroll/totp": { body: { secret, barcodeUri: `otpauth://totp/Corvane:ada?secret=${secret}&issuer=Corvane`, recoveryCode: "RC-1234-5678" } },
        "POST /v1/auth/mfa/enroll/totp/confirm": (r) => ((r.body as { code: string }).code === "123456" ? ((enrolled = true), { body: {} }) : { status: 400, body: { errors: [{ message: "Invalid code" }] } }),
      }),
    });
    const user = userEvent.setup();
    const section = await screen.findByRole("region", { name: /Two-factor authentication/ });
    await within(section).findByText("Disabled");
    await user.click(within(section).getByRole("button", { name: "Enable" }));
    const dialog = await screen.findByRole("dialog", { name: "Scan this QR code" });
    const qr = within(dialog).getByRole("img", { name: "QR code for your authenticator app" });
    expect(qr.getAttribute("width")).toBe("180");
    expect(Number(qr.getAttribute("data-modules")) + 2).toBe(Number(qr.getAttribute("viewBox")!.split(" ")[2]));
    expect(within(dialog).getByText(secret)).toBeTruthy();
    await user.click(within(dialog).getByRole("button", { name: "Continue" }));

    const confirm = await screen.findByRole("dialog", { name: "Enter the 6-digit code" });
    const go = within(confirm).getByRole("button", { name: "Continue" });
    await user.click(within(confirm).getByRole("textbox", { name: "Digit 1 of 6" }));
    await user.paste("65432");
    expect(go.hasAttribute("disabled")).toBe(true);
    await user.keyboard("1{Enter}");
    await within(confirm).findByText("Invalid code");
    for (let i = 0; i < 6; i++) await user.clear(within(confirm).getByRole("textbox", { name: `Digit ${6 - i} of 6` }));
    await user.click(within(confirm).getByRole("textbox", { name: "Digit 1 of 6" }));
    await user.paste("12 34 56");
    await user.click(go);

    const recovery = await screen.findByRole("dialog", { name: "Save your recovery code" });
    expect(within(recovery).getByText("RC-1234-5678")).toBeTruthy();
    await user.click(within(recovery).getByRole("button", { name: "Done" }));
    await within(section).findByText("Enabled");
    expect(screen.queryByText(secret)).toBeNull();
    expect(view.requests.filter((r) => r.path.endsWith("/confirm")).map((r) => (r.body as { code: string }).code)).toEqual(["654321", "123456"]);
  });

  it("keeps the dialog through Escape and × while the code is being confirmed, then shows the recovery code", async () => {
    let answer: (() => void) | undefined;
    renderScreen(<SecurityTab />, {
      cloud: lists({
        "POST /v1/auth/mfa/enroll/totp": { body: { secret, barcodeUri: "otpauth://totp/x", recoveryCode: "RC-9999" } },
        "POST /v1/auth/mfa/enroll/totp/confirm": () => new Promise((resolve) => (answer = () => resolve({ body: {} }))),
      }),
    });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Enable" }));
    await user.click(within(await screen.findByRole("dialog", { name: "Scan this QR code" })).getByRole("button", { name: "Continue" }));
    const confirm = await screen.findByRole("dialog", { name: "Enter the 6-digit code" });
    await user.click(within(confirm).getByRole("textbox", { name: "Digit 1 of 6" }));
    await user.paste("123456");
    await user.click(within(confirm).getByRole("button", { name: "Continue" }));
    await waitFor(() => expect(answer).toBeDefined());
    await user.keyboard("{Escape}");
    await user.click(within(confirm).getByRole("button", { name: "Close" }));
    expect(screen.getByRole("dialog", { name: "Enter the 6-digit code" })).toBeTruthy();
    answer!();
    const recovery = await screen.findByRole("dialog", { name: "Save your recovery code" });
    expect(within(recovery).getByText("RC-9999")).toBeTruthy();
  });

  it("turns the second factor off by removing the verified enrolment", async () => {
    const view = renderScreen(<SecurityTab />, { cloud: lists({ "GET /v1/auth/mfa/enrollments": { body: [{ id: "e0", verified: false }, { id: "e9", verified: true }] }, "DELETE /v1/auth/mfa/enrollments/e9": { status: 204 } }) });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Disable" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Disable two-factor authentication" });
    await user.click(within(confirm).getByRole("button", { name: "Disable" }));
    await waitFor(() => expect(paths(view.requests, "DELETE")).toEqual(["/v1/auth/mfa/enrollments/e9"]));
  });

  it("says passkeys are not supported where the page cannot create them, and sends nothing", async () => {
    const view = renderScreen(<SecurityTab />, { cloud: lists() });
    const user = userEvent.setup();
    const list = await screen.findByRole("list", { name: "Passkeys" });
    expect(within(list).getByText("Mac")).toBeTruthy();
    expect(within(list).getByText("Last used Mar 5, 2026")).toBeTruthy();
    expect(within(list).getByText("Work key")).toBeTruthy();
    expect(within(list).getByText("Never used")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Add passkey" }));
    const dialog = await screen.findByRole("dialog", { name: "Name this passkey" });
    const go = within(dialog).getByRole("button", { name: "Continue" });
    expect(go.hasAttribute("disabled")).toBe(true);
    await user.type(within(dialog).getByRole("textbox", { name: "Passkey name" }), "Laptop{Enter}");
    await within(dialog).findByText("Passkeys aren't supported in this app yet.");
    expect(paths(view.requests, "POST")).toEqual([]);
  });

  it("lists the current session first and logs out of every device through the daemon", async () => {
    const view = renderScreen(<SecurityTab />, { app: { connected: true }, cloud: lists({ "POST /v1/auth/logout/all": { status: 204 } }) });
    const user = userEvent.setup();
    const list = await screen.findByRole("list", { name: "Active sessions" });
    const rows = within(list).getAllByRole("listitem");
    expect(rows[0]!.textContent).toContain("Corvane desktop");
    expect(rows[0]!.textContent).toContain("This device");
    expect(rows[0]!.textContent).toMatch(/Active Mar 5, 2026, \d{1,2}:00/);
    expect(rows[1]!.textContent).toContain("10.0.0.9");
    await user.click(screen.getByRole("button", { name: "Log out all devices" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Log out all devices" });
    expect(view.daemon!.sent).toEqual([]);
    await user.click(within(confirm).getByRole("button", { name: "Log out all devices" }));
    await waitFor(() => expect(view.daemon!.sent).toContainEqual({ type: "auth:logout" }));
    expect(paths(view.requests, "POST")).toEqual(["/v1/auth/logout/all"]);
  });

  it("keeps the user signed in when the log-out request fails", async () => {
    const view = renderScreen(<SecurityTab />, { app: { connected: true }, cloud: lists({ "POST /v1/auth/logout": { status: 500, body: {} } }) });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Log out this device" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Log out this device" });
    await user.click(within(confirm).getByRole("button", { name: "Log out this device" }));
    await waitFor(() => expect(paths(view.requests, "POST")).toEqual(["/v1/auth/logout"]));
    expect(screen.getByRole("alertdialog", { name: "Log out this device" })).toBeTruthy();
    expect(view.daemon!.sent).toEqual([]);
  });
});

// The account: owner of "acme" (others, no other owner), "solo" (alone), "shared" (another owner)
// and "beta" (others); member of "guest".
function account(failDelete = false) {
  const state = { deleted: new Set<string>(), owners: new Map<string, string>(), flagSeen: [] as boolean[] };
  const owner = (org: string, id: number, title?: string) => ({ orgId: id, orgName: org, orgTitle: title, roleId: "preset:org:owner" });
  const members: Record<string, { personId: string; name: string; email: string; roleId: string }[]> = {
    acme: [{ personId: "p-me", name: "Me", email: "me@example.com", roleId: "preset:org:owner" }, { personId: "p2", name: "Grace", email: "g@example.com", roleId: "preset:org:admin" }, { personId: "p3", name: "Linus", email: "l@example.com", roleId: "preset:org:member" }],
    solo: [{ personId: "p-me", name: "Me", email: "me@example.com", roleId: "preset:org:owner" }],
    shared: [{ personId: "p-me", name: "Me", email: "me@example.com", roleId: "preset:org:owner" }, { personId: "p9", name: "Ken", email: "k@example.com", roleId: "preset:org:owner" }],
    beta: [{ personId: "p-me", name: "Me", email: "ME@example.com", roleId: "preset:org:owner" }, { personId: "p5", name: "Ada", email: "a@example.com", roleId: "preset:org:member" }],
  };
  const routes: CloudRoutes = {
    "GET /v1/me": () => ({
      body: {
        personId: "p-me",
        emailId: "me@example.com",
        orgPermissions: [owner("acme", 1, "Acme Inc"), owner("solo", 2, "Solo Ltd"), owner("shared", 3), owner("beta", 4, "Beta"), { orgId: 5, orgName: "guest", roleId: "preset:org:member" }].filter((e) => !state.deleted.has(String(e.orgId))),
      },
    }),
    "POST /v1/auth/reauth/start": { body: { type: "otp" } },
    "POST /v1/auth/reauth/complete": { body: {} },
    "POST /v1/auth/account/delete": () => (state.flagSeen.push(accountDeletionRunning()), { body: {} }),
    "DELETE /v1/organizations/2": () => (state.flagSeen.push(accountDeletionRunning()), failDelete ? ((failDelete = false), { status: 500, body: { errors: [{ message: "Organization is busy" }] } }) : (state.deleted.add("2"), { status: 204 })),
  };
  for (const [org, list] of Object.entries(members)) {
    routes[`GET /v1/${org}/members`] = () => ({ body: { members: list.map((m) => (state.owners.get(org) === m.personId ? { ...m, roleId: "preset:org:owner" } : m)) } });
    for (const m of list) routes[`PATCH /v1/${org}/members/${m.personId}/role`] = () => (state.flagSeen.push(accountDeletionRunning()), state.owners.set(org, m.personId), { body: {} });
  }
  return { routes, state };
}

const actions = (requests: CloudRequest[]) =>
  requests.filter((r) => (r.method !== "GET" && r.method !== "OPTIONS") || false).map((r) => `${r.method} ${r.path}${r.body && typeof r.body === "object" && Object.keys(r.body).length ? ` ${JSON.stringify(r.body)}` : ""}`);

async function handOver(user: ReturnType<typeof userEvent.setup>, orgTitle: string, person: string) {
  const dialog = await screen.findByRole("dialog", { name: "Transfer ownership & delete account" });
  const group = await within(dialog).findByRole("radiogroup", { name: `New owner of ${orgTitle}` });
  const go = within(dialog).getByRole("button", { name: "Continue" });
  expect(go.hasAttribute("disabled")).toBe(true);
  await user.click(within(group).getByRole("radio", { name: new RegExp(person) }));
  await user.click(go);
}

describe("deleting the account", () => {
  it("hands over, deletes the sole-member organization, then the account, in order, and signs out", async () => {
    const { routes, state } = account();
    const view = renderScreen(<DangerZone />, { app: { connected: true }, cloud: routes });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Delete" }));
    await handOver(user, "Acme Inc", "Linus");
    await handOver(user, "Beta", "Ada");
    const confirm = await screen.findByRole("dialog", { name: "Delete account" });
    expect(within(confirm).getByText(/This can't be undone\. This will also permanently delete Solo Ltd, since you're its only member\./)).toBeTruthy();
    await user.click(within(confirm).getByRole("button", { name: "Delete" }));
    const reauth = await screen.findByRole("dialog", { name: "Check your email" });
    expect(within(reauth).getByText("We've sent a verification code to me@example.com.")).toBeTruthy();
    const verify = within(reauth).getByRole("button", { name: "Verify code" });
    await user.click(within(reauth).getByRole("textbox", { name: "Digit 1 of 6" }));
    await user.paste("12345");
    expect(verify.hasAttribute("disabled")).toBe(true);
    await user.keyboard("6");
    expect(view.requests.filter((r) => r.path === "/v1/auth/reauth/start")).toHaveLength(1);
    await user.click(verify);
    await waitFor(() => expect(view.daemon!.sent).toContainEqual({ type: "auth:logout" }));
    expect(actions(view.requests)).toEqual([
      "POST /v1/auth/reauth/start",
      'POST /v1/auth/reauth/complete {"type":"otp","code":"123456","email":"me@example.com"}',
      'PATCH /v1/acme/members/p3/role {"roleId":"preset:org:owner"}',
      "DELETE /v1/organizations/2",
      'PATCH /v1/beta/members/p5/role {"roleId":"preset:org:owner"}',
      'POST /v1/auth/account/delete {"confirmation":"DELETE"}',
    ]);
    expect(state.flagSeen).toEqual([true, true, true, true]);
    expect(accountDeletionRunning()).toBe(false);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("goes straight to confirmation for a user who owns nothing, and stops when the code is not sent by e-mail", async () => {
    const view = renderScreen(
      <>
        <Toaster />
        <DangerZone />
      </>,
      {
      cloud: { "GET /v1/me": { body: { personId: "p-me", emailId: "me@example.com", orgPermissions: [{ orgId: 5, orgName: "guest", roleId: "preset:org:member" }] } }, "POST /v1/auth/reauth/start": { body: { type: "sms" } } },
      },
    );
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Delete" }));
    const confirm = await screen.findByRole("dialog", { name: "Delete account" });
    expect(within(confirm).queryByText(/also permanently delete/)).toBeNull();
    await user.click(within(confirm).getByRole("button", { name: "Delete" }));
    await screen.findByText("Couldn't delete your account. Please try again.");
    expect(screen.getByRole("dialog", { name: "Delete account" })).toBeTruthy();
    expect(view.requests.some((r) => r.path.startsWith("/v1/guest"))).toBe(false);
  });

  it("reads an owned organization's members by the name the organization list gives it, never at /v1//members", async () => {
    const view = renderScreen(<DangerZone />, {
      app: { connected: true },
      cloud: {
        "GET /v1/me": { body: { personId: "p-me", emailId: "me@example.com", orgPermissions: [{ orgId: 8, roleId: "preset:org:owner" }, { orgId: 9, roleId: "preset:org:owner" }] } },
        "GET /v1/organizations": { body: [{ id: 8, name: "gamma", title: "Gamma" }] },
        "GET /v1/gamma/members": { body: { members: [{ personId: "p-me", email: "me@example.com", roleId: "preset:org:owner" }] } },
      },
    });
    const user = userEvent.setup();
    await user.click(await screen.findByRole("button", { name: "Delete" }));
    // Gamma, the user alone, is planned for deletion; the unnamed one cannot be read and says so.
    const dialog = await screen.findByRole("dialog", { name: "Transfer ownership & delete account" });
    expect(await within(dialog).findByRole("alert")).toBeTruthy();
    expect(view.requests.map((r) => r.path)).toContain("/v1/gamma/members");
    expect(view.requests.some((r) => r.path.includes("//"))).toBe(false);
  });

  it("after a failed step, a new try plans again from what is left: nothing handed over twice", async () => {
    const { routes } = account(true);
    const view = renderScreen(<DangerZone />, { app: { connected: true }, cloud: routes });
    const user = userEvent.setup();
    const enterCode = async () => {
      const reauth = await screen.findByRole("dialog", { name: "Check your email" });
      await user.click(within(reauth).getByRole("textbox", { name: "Digit 1 of 6" }));
      await user.paste("123456");
      await user.keyboard("{Enter}");
      return reauth;
    };
    await user.click(await screen.findByRole("button", { name: "Delete" }));
    await handOver(user, "Acme Inc", "Grace");
    await handOver(user, "Beta", "Ada");
    await user.click(within(await screen.findByRole("dialog", { name: "Delete account" })).getByRole("button", { name: "Delete" }));
    const reauth = await enterCode();
    await within(reauth).findByText("Organization is busy");
    expect(view.daemon!.sent).toEqual([]);
    expect(accountDeletionRunning()).toBe(false);
    await user.click(within(reauth).getByRole("button", { name: "Cancel" }));

    view.requests.length = 0;
    await user.click(await screen.findByRole("button", { name: "Delete" }));
    // Acme has its new owner already; Beta was never reached.
    await handOver(user, "Beta", "Ada");
    const confirm = await screen.findByRole("dialog", { name: "Delete account" });
    expect(within(confirm).getByText(/also permanently delete Solo Ltd/)).toBeTruthy();
    await user.click(within(confirm).getByRole("button", { name: "Delete" }));
    await enterCode();
    await waitFor(() => expect(view.daemon!.sent).toContainEqual({ type: "auth:logout" }));
    expect(actions(view.requests).filter((a) => !a.includes("reauth"))).toEqual(["DELETE /v1/organizations/2", 'PATCH /v1/beta/members/p5/role {"roleId":"preset:org:owner"}', 'POST /v1/auth/account/delete {"confirmation":"DELETE"}']);
  });
});
