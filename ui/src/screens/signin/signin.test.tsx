// @vitest-environment jsdom
import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createI18n } from "../../i18n";
import { createMockShellHost, createShell, setShell } from "../../shell";
import { frameStore as appStore } from "../../stores/frameStore";
import { codeInput, codeProblem, emailProblem, gates, normaliseEmail, timeRemaining } from "./rules";
import { createDeepLinkForwarder, firstOwnLink, isSignInCallback, MAX_DEEP_LINK_LENGTH } from "./deepLinks";
import { SignInScreen } from "./SignInScreen";
import { SignInDeepLinks } from "./SignInDeepLinks";
import { FIRST_STEP, signInStep, type StepEffect, type StepEvent, type StepState } from "./steps";
import type { Outgoing } from "../../daemon/messages";
import { renderScreen } from "../../test/renderScreen";
import type { ScriptedDaemon } from "../../test/scriptedLink";

describe("the sign-in rules", () => {
  it.each([
    ["", "signIn.emailRequired"],
    ["   ", "signIn.emailRequired"],
    ["ada", "signIn.emailInvalid"],
    ["ada@", "signIn.emailInvalid"],
    ["ada@example", "signIn.emailInvalid"],
    ["a b@example.com", "signIn.emailInvalid"],
    ["  Ada@Example.COM ", null],
  ])("the address %j gives %s", (typed, problem) => expect(emailProblem(typed)).toBe(problem));

  it.each([
    ["123456", null],
    ["12345", "signIn.codeInvalid"],
    ["12345a", "signIn.codeInvalid"],
    ["1234567", "signIn.codeInvalid"],
  ])("the code %j gives %s", (code, problem) => expect(codeProblem(code)).toBe(problem));

  it("keeps six digits of what is typed or pasted, and sends addresses trimmed and lower-case", () => {
    expect(codeInput("12a3 45-678")).toBe("123456");
    expect(normaliseEmail("  Ada@Example.COM ")).toBe("ada@example.com");
  });

  it.each([
    [{ connected: false, email: "a@b.co", otp: "123456", mfa: "123456", mfaSubmitting: false }, [false, false, false, false]],
    [{ connected: true, email: "  ", otp: "123456", mfa: "", mfaSubmitting: false }, [true, false, false, false]],
    [{ connected: true, email: "a@b.co", otp: "12345", mfa: "123456", mfaSubmitting: false }, [true, true, false, true]],
    [{ connected: true, email: "a@b.co", otp: "123456", mfa: "123456", mfaSubmitting: true }, [true, true, true, false]],
  ])("gates %j", (input, want) => {
    const g = gates(input);
    expect([g.canStartAuth, g.canSendEmail, g.canVerifyOtp, g.canVerifyMfa]).toEqual(want);
  });

  it.each([
    ["otp", 600_999, "10:00"],
    ["otp", 59_000, "00:59"],
    ["otp", -5_000, "00:00"],
    ["otp", 3_725_000, "01:02:05"],
    ["email", 59_000, "10:00"],
    ["mfa", 0, "10:00"],
  ] as const)("on the %s step, %i ms before the deadline reads %s", (step, left, text) => {
    expect(timeRemaining(step, 1_000_000 + left, 1_000_000)).toBe(text);
  });
});

describe("the sign-in steps", () => {
  const at = (step: StepState["step"], mfaSubmitting = false): StepState => ({ step, mfaSubmitting });
  const toEmail: StepEffect[] = ["forget-answers", "clear-code", "clear-mfa-code", "clear-email-errors"];
  it.each<[string, StepState, StepEvent["type"], StepState, StepEffect[]]>([
    ["a code sent moves to the code step", FIRST_STEP, "otp-sent", at("otp"), ["clear-code"]],
    ["a code sent again keeps what is typed", at("otp"), "otp-sent", at("otp"), []],
    ["a code sent does not leave the second factor", at("mfa"), "otp-sent", at("mfa"), []],
    ["a second factor asked for from the code step", at("otp"), "mfa-required", at("mfa"), ["clear-mfa-code"]],
    ["a second factor asked for from the e-mail step", FIRST_STEP, "mfa-required", at("mfa"), ["clear-mfa-code"]],
    ["a second factor asked for again changes nothing", at("mfa", true), "mfa-required", at("mfa", true), []],
    ["a code submitted is sent and marked", at("mfa"), "mfa-submit", at("mfa", true), ["send-mfa"]],
    ["a second press before the answer sends nothing", at("mfa", true), "mfa-submit", at("mfa", true), []],
    ["an error ends the waiting", at("mfa", true), "auth-error", at("mfa"), []],
    ["an error on the code step keeps the step", at("otp"), "auth-error", at("otp"), []],
    ["a different e-mail starts over with a fresh deadline", at("mfa", true), "different-email", FIRST_STEP, ["forget-answers", "restart-deadline", "clear-code", "clear-mfa-code", "clear-email-errors"]],
    ["back to sign in starts over, keeping the deadline", at("mfa", true), "back-to-sign-in", FIRST_STEP, toEmail],
  ])("%s", (_name, state, type, next, effects) => {
    expect(signInStep(state, { type } as StepEvent)).toEqual({ state: next, effects });
  });

  it("answers every error, the same one again too: a second code can be sent after each", () => {
    let s = signInStep(at("mfa"), { type: "mfa-submit" }).state;
    for (let i = 0; i < 2; i++) {
      s = signInStep(s, { type: "auth-error" }).state;
      const again = signInStep(s, { type: "mfa-submit" });
      expect(again.effects).toEqual(["send-mfa"]);
      s = again.state;
    }
  });
});

describe("sign-in callbacks from deep links", () => {
  it.each([
    ["corvane://oauth/callback?code=abc&state=x", true],
    ["corvane://oauth", true],
    ["corvane://oauth?code=1", true],
    ["corvane://meeting/1", false],
    ["corvane://oauthx/callback", false],
    ["corvane://oauth.evil.example/callback", false],
    ["corvane://oauth@evil.example/callback", false],
    ["CORVANE://oauth/callback", false],
    ["https://oauth/callback", false],
    [`corvane://oauth/callback?code=${"a".repeat(MAX_DEEP_LINK_LENGTH)}`, false],
    [42, false],
  ])("%j is a sign-in callback: %s", (url, want) => expect(isSignInCallback(url)).toBe(want));

  it("takes the first link of our scheme from the shell's list", () => {
    expect(firstOwnLink(["https://x", "corvane://oauth/a", "corvane://oauth/b"])).toBe("corvane://oauth/a");
    expect(firstOwnLink("corvane://oauth/c")).toBe("corvane://oauth/c");
    expect(firstOwnLink([])).toBeNull();
  });

  it("sends a link once however often it arrives, and keeps one the daemon could not take yet", () => {
    let open = false;
    const sent: unknown[] = [];
    const forwarder = createDeepLinkForwarder((m) => open && sent.push(m) > 0);
    forwarder.receive("corvane://oauth/callback?code=1");
    expect(sent).toEqual([]);
    open = true;
    forwarder.flush();
    forwarder.receive("corvane://oauth/callback?code=1");
    forwarder.receive("corvane://meeting/9");
    forwarder.receive("corvane://oauth/callback?code=2");
    expect(sent).toEqual([
      { type: "auth:oauth-callback", url: "corvane://oauth/callback?code=1" },
      { type: "auth:oauth-callback", url: "corvane://oauth/callback?code=2" },
    ]);
  });
});

describe("the sign-in deep links", () => {
  it.each([
    ["a later launch's links, from the deep-link facility", "deep-link:opened", ["https://x.test", "corvane://oauth/cb?code=1"]],
    ["the native event", "deep-link-received", "corvane://oauth/cb?code=1"],
  ])("%s reach the daemon", async (_name, event, payload) => {
    const view = renderScreen(<SignInDeepLinks />, { app: { connected: true } });
    view.host.emitNative(event, payload);
    await vi.waitFor(() => expect(view.daemon!.sent).toEqual([{ type: "auth:oauth-callback", url: "corvane://oauth/cb?code=1" }]));
  });
});

describe("the sign-in screen", () => {
  let sent: Outgoing[];
  let now: number;
  const i18n = createI18n();
  let daemon: ScriptedDaemon;
  // The daemon's messages go through the main window's own handler table.
  const deliver = (message: { type: string; [k: string]: unknown }) => act(() => daemon.receive(message));
  const show = (mode: "login" | "offline" = "login") => {
    const view = renderScreen(<SignInScreen mode={mode} now={() => now} />, { i18n, app: { connected: true } });
    daemon = view.daemon!;
    sent = daemon.sent;
    return view;
  };
  const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
  // A form checks what was typed before it acts on it: the press is done once that is over.
  const press = (button: HTMLElement) =>
    act(async () => {
      fireEvent.click(button);
      await vi.advanceTimersByTimeAsync(0);
    });
  const step = () => document.querySelector("[data-step]")!.getAttribute("data-step");
  const remaining = () => document.querySelector("[data-remaining]")?.getAttribute("data-remaining");
  const tick = (ms: number) =>
    act(() => {
      now += ms;
      vi.advanceTimersByTime(ms);
    });

  beforeEach(() => {
    vi.useFakeTimers();
    now = 5_000_000;
    sent = [];
    appStore.reset();
    setShell(createShell(createMockShellHost().window("main")));
  });
  afterEach(() => vi.useRealTimers());

  it("sends the address trimmed and lower-case, then the code with it", async () => {
    show();
    type("Email address", "  Ada@Example.COM ");
    await press(screen.getByRole("button", { name: "Continue" }));
    expect(sent).toEqual([{ type: "auth:otp-send", email: "ada@example.com" }]);
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    expect(step()).toBe("otp");
    expect(document.activeElement).toBe(screen.getByLabelText("Verification code"));
    const verify = screen.getByRole("button", { name: "Verify code" });
    type("Verification code", "12345");
    expect(verify).toHaveProperty("disabled", true);
    type("Verification code", "123456");
    await press(verify);
    expect(sent[1]).toEqual({ type: "auth:otp-verify", email: "ada@example.com", code: "123456" });
  });

  it("shows a fresh code's time as 10:00 whenever between two ticks it was asked for", async () => {
    show();
    tick(400);
    type("Email address", "ada@example.com");
    await press(screen.getByRole("button", { name: "Continue" }));
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    expect(remaining()).toBe("10:00");
    tick(600);
    expect(remaining()).toBe("10:00");
    tick(1000);
    expect(remaining()).toBe("09:59");
    tick(700);
    await press(screen.getByRole("button", { name: "Resend code" }));
    expect(remaining()).toBe("10:00");
  });

  it("refuses a malformed address on submit and sends nothing", async () => {
    show();
    type("Email address", "ada@nowhere");
    await press(screen.getByRole("button", { name: "Continue" }));
    expect(screen.getByRole("alert").textContent).toBe("Please enter a valid email address.");
    expect(sent).toEqual([]);
  });

  it.each([
    ["Email address", "   ", "Email is required."],
    ["Email address", "ada@nowhere", "Please enter a valid email address."],
    ["Verification code", "12345", "Code must be exactly 6 digits."],
  ])("a %s of %j submitted with Enter shows %j, tied to its field, and sends nothing new", async (label, typed, message) => {
    show();
    if (label === "Verification code") {
      type("Email address", "ada@example.com");
      await press(screen.getByRole("button", { name: "Continue" }));
      deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    }
    const before = sent.length;
    type(label, typed);
    await act(async () => {
      fireEvent.submit(screen.getByLabelText(label).closest("form")!);
      await vi.advanceTimersByTimeAsync(0);
    });
    const field = screen.getByLabelText(label);
    expect(field.getAttribute("aria-invalid")).toBe("true");
    const described = (field.getAttribute("aria-describedby") ?? "").split(" ").map((id) => document.getElementById(id)?.textContent);
    expect(described).toContain(message);
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(sent.length).toBe(before);
  });

  it("keeps the typed code when the code is sent again, and counts down from 10:00", async () => {
    show();
    type("Email address", "ada@example.com");
    await press(screen.getByRole("button", { name: "Continue" }));
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    expect(remaining()).toBe("10:00");
    type("Verification code", "123");
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    expect(screen.getByLabelText("Verification code")).toHaveProperty("value", "123");
    tick(60_000);
    expect(remaining()).toBe("09:00");
    tick(600_000);
    expect(remaining()).toBe("00:00");
  });

  it("moves to the second factor from the code step and sends one answer at a time", async () => {
    show();
    type("Email address", "ada@example.com");
    await press(screen.getByRole("button", { name: "Continue" }));
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    deliver({ type: "auth:mfa-required" });
    expect(step()).toBe("mfa");
    type("Verification code", "654321");
    const verify = screen.getByRole("button", { name: "Verify" });
    // Twice in a row, before the first press has been answered or even rendered.
    await act(async () => {
      fireEvent.click(verify);
      fireEvent.click(verify);
      await vi.advanceTimersByTimeAsync(0);
    });
    await press(verify);
    expect(sent.filter((m) => m.type === "auth:mfa-verify")).toEqual([{ type: "auth:mfa-verify", code: "654321" }]);
    deliver({ type: "auth:error", error: "Invalid code" });
    expect(appStore.getSnapshot().authError).toBe("Invalid code");
    await press(verify);
    expect(sent.filter((m) => m.type === "auth:mfa-verify")).toHaveLength(2);
  });

  it("restarts the countdown after a different address, but not after going back from the second factor", async () => {
    show();
    type("Email address", "ada@example.com");
    await press(screen.getByRole("button", { name: "Continue" }));
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    tick(120_000);
    expect(remaining()).toBe("08:00");
    fireEvent.click(screen.getByRole("button", { name: "Use a different email" }));
    expect(step()).toBe("email");
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    expect(remaining()).toBe("10:00");
    tick(120_000);
    deliver({ type: "auth:mfa-required" });
    fireEvent.click(screen.getByRole("button", { name: "Back to sign in" }));
    expect(appStore.getSnapshot()).toMatchObject({ authMfaRequired: false, authOtpSent: false });
    deliver({ type: "auth:otp-sent", email: "ada@example.com" });
    expect(remaining()).toBe("08:00");
  });

  it("sends nothing and offers nothing while the daemon is not reachable", async () => {
    show("offline");
    for (const name of ["Continue with Google", "Continue with Apple", "Continue"]) {
      expect(screen.getByRole("button", { name })).toHaveProperty("disabled", true);
    }
    await act(async () => {
      fireEvent.submit(screen.getByLabelText("Email address").closest("form")!);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(sent).toEqual([]);
  });

  it("switches its wording between signing up and signing in", () => {
    show();
    expect(screen.getByRole("heading").textContent).toBe("Create your account");
    expect(screen.getByText("By signing up, you agree to our", { exact: false })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(screen.getByRole("heading").textContent).toBe("Welcome back");
    expect(screen.queryByText("By signing up, you agree to our", { exact: false })).toBeNull();
    expect(screen.getByRole("button", { name: "Sign up" })).toBeTruthy();
  });
});
