import { beforeEach, describe, expect, it, vi } from "vitest";
import { createAppStore, type FrameStore } from "../stores/appStore";
import type { AppState } from "../stores/appState";
import { fakeCloud, type FakeCloud } from "../test/fakeCloud";
import { hudHandlers, type HudContext } from "./hudHandlers";
import { mainHandlers, type MainContext } from "./mainHandlers";
import { notificationHandlers } from "./notificationHandlers";
import { dispatch, type Message } from "./protocol";

let store: FrameStore;
let ctx: MainContext & { [k: string]: unknown };
let cloud: FakeCloud;

beforeEach(() => {
  store = createAppStore((cb) => cb());
  cloud = fakeCloud();
  ctx = { store, cloud: cloud.session, open: vi.fn(), relay: vi.fn(), toast: vi.fn() };
});

const run = (m: Message) => dispatch(mainHandlers, m, ctx);

describe("the main window's handler table", () => {
  // [message, state before, fields expected after]
  const rows: [string, Message, Partial<AppState>, Partial<AppState>][] = [
    ["status with a message", { type: "status", state: "degraded", msg: "slow", toast: false }, {}, { statusState: "degraded", statusMessage: "slow", statusToast: false }],
    ["status without a message or toast flag", { type: "status", state: "warning" }, { statusMessage: "x", statusToast: false }, { statusState: "warning", statusMessage: null, statusToast: true }],
    ["audio:level", { type: "audio:level", rms: 0.4 }, {}, { audioLevel: 0.4 }],
    ["auth:otp-sent", { type: "auth:otp-sent", email: "a@b.c" }, {}, { statusState: "ok", statusMessage: "Code sent to a@b.c", authOtpSent: true }],
    ["auth:error", { type: "auth:error", error: "bad code" }, { authOtpSent: true }, { authError: "bad code", authOtpSent: false }],
    ["auth:mfa-required", { type: "auth:mfa-required" }, {}, { authMfaRequired: true }],
    ["settings:state merges", { type: "settings:state", settings: { auto_record: true } }, {}, { settings: { auto_record: true, meeting_detection: true, screen_ocr: true, reminder_5min: true, detection_alerts: true } }],
    ["onboarding:complete", { type: "onboarding:complete" }, {}, { onboardingStep: "complete" }],
    ["onboarding:error", { type: "onboarding:error", step: "org", error: "taken" }, {}, { statusState: "warning", statusMessage: "Onboarding error (org): taken" }],
    ["calendar:error", { type: "calendar:error", error: "denied" }, {}, { calendarError: "denied" }],
    ["integrations:disconnect-error", { type: "integrations:disconnect-error", error: "nope" }, {}, { calendarError: "nope" }],
    ["crm:deals", { type: "crm:deals", deals: [{ id: 1 }] }, {}, { deals: [{ id: 1 }] }],
    ["deal:data", { type: "deal:data", deals: [{ id: 2 }] }, {}, { deals: [{ id: 2 }] }],
    ["crm:user", { type: "crm:user", user: { email: "u@x" } }, {}, { user: { email: "u@x" } }],
    ["desktop:open-settings", { type: "desktop:open-settings" }, {}, { activePanel: "settings" }],
    ["desktop:open-instant-meeting", { type: "desktop:open-instant-meeting", meetingUrl: "https://meet/x" }, { instantMeetingOpenRequestId: 4 },
      { activePanel: "meetings", instantMeetingOpen: true, instantMeetingMeetingUrl: "https://meet/x", instantMeetingOpenRequestId: 5 }],
  ];
  it.each(rows)("%s", (_name, message, before, after) => {
    store.setState(before);
    run(message);
    expect(store.getSnapshot()).toMatchObject(after);
  });

  it.each([
    ["a new meeting empties the chat and ends streaming", { phase: "RECORDING", meetingId: "m2", startedAt: 5 },
      { phase: "RECORDING", meetingId: "m2", startedAt: 5, chatThread: [], chatStreamBuffer: "", chatStreaming: false, activePanel: "x", notes: "kept" }],
    ["the same meeting keeps the chat", { phase: "RECORDING", meetingId: "m1" }, { chatStreamBuffer: "partial", chatStreaming: true }],
    ["a phase change drops the active panel; IDLE clears notes and level", { phase: "IDLE" },
      { phase: "IDLE", meetingId: null, sessionFile: null, startedAt: null, partial: false, activePanel: null, notes: "", audioLevel: 0, meetingChatLoading: false }],
  ] as const)("app:state: %s", (_name, state, want) => {
    store.setState({ phase: "RECORDING", meetingId: "m1", activePanel: "x", notes: "kept", audioLevel: 0.5, chatStreamBuffer: "partial",
      chatStreaming: true, chatThread: [{ role: "rep", text: "hi", timestamp: 1 }], meetingChatLoading: true });
    run({ type: "app:state", state });
    expect(store.getSnapshot()).toMatchObject(want);
  });

  it.each([
    ["signed in with a token and an onboarded user", { loggedIn: true, jwt: "j2", user: { email: "a@b.c" }, isOnBoarded: true },
      { loggedIn: true, authResolved: true, authToken: "j2", authUser: { email: "a@b.c" }, onboardingStep: "brand", authError: null }, "j2"],
    ["signed in without a token keeps the previous one; not onboarded goes to the workspace", { loggedIn: true, user: { name: "no mail" } },
      { loggedIn: true, authToken: "j1", authUser: { email: "old@x" }, onboardingStep: "workspace", authOtpSent: false }, null],
    ["a loggedIn that is not exactly true is signed out", { loggedIn: "true", jwt: "j3" },
      { loggedIn: false, authResolved: true, authToken: null, authUser: null, onboardingStep: "auth", deals: [], user: null, activePanel: null, authMfaRequired: false }, undefined],
  ] as const)("auth:state %s", (_name, fields, want, jwtToCloud) => {
    store.setState({ authToken: "j1", authUser: { email: "old@x" }, onboardingStep: "brand", authError: "x", authOtpSent: true,
      authMfaRequired: true, deals: [{ id: 1 }], user: { email: "u" }, activePanel: "deals" });
    run({ type: "auth:state", ...fields });
    expect(store.getSnapshot()).toMatchObject(want);
    if (jwtToCloud === undefined) {
      expect(cloud.signedOut).toHaveBeenCalledOnce();
      expect(cloud.signedIn).not.toHaveBeenCalled();
    } else expect(cloud.signedIn).toHaveBeenCalledWith(jwtToCloud);
  });

  it("each sign-in error is counted, the same text twice too", () => {
    run({ type: "auth:error", error: "bad code" });
    const first = store.getSnapshot();
    run({ type: "auth:error", error: "bad code" });
    run({ type: "auth:error" });
    const last = store.getSnapshot();
    expect([first.authErrorId, first.authError]).toEqual([1, "bad code"]);
    expect([last.authErrorId, last.authError, last.authOtpSent]).toEqual([3, "Sign-in failed", false]);
  });

  it("agent chats read camel-case and snake-case members alike", () => {
    run({ type: "agent-chats:data", chats: [
      { chatId: "a", summary: "s", mode: "m", createdAt: "1", updatedAt: "2" },
      { chat_id: "a", summary: "s", mode: "m", created_at: "1", updated_at: "2" },
      { chat_id: "b" },
      "not an entry",
    ] });
    const one = { chatId: "a", summary: "s", mode: "m", createdAt: "1", updatedAt: "2" };
    expect(store.getSnapshot().agentChats).toEqual([one, one, { chatId: "b", summary: "", mode: "", createdAt: "", updatedAt: "" }]);
  });

  it.each(["chat", "quor"])("%s tokens stream into the buffer and complete into one assistant message", (p) => {
    for (const token of ["Hel", "lo"]) run({ type: `${p}:token`, token });
    expect(store.getSnapshot()).toMatchObject({ chatStreamBuffer: "Hello", chatStreaming: true });
    run({ type: `${p}:complete` });
    expect(store.getSnapshot()).toMatchObject({ chatStreamBuffer: "", chatStreaming: false });
    expect(store.getSnapshot().chatThread.map((m) => [m.role, m.text])).toEqual([["quor", "Hello"]]);
  });

  it.each([
    ["auth:url", "sign-in"], ["auth:google-url", "sign-in"], ["auth:apple-url", "sign-in"],
    ["calendar:url", "page"], ["work-account:url", "page"], ["integrations:disconnect-url", "page"],
  ])("%s goes to the opener as a %s link", (type, kind) => {
    run({ type, url: "https://x.example/a" });
    expect(ctx.open).toHaveBeenCalledWith("https://x.example/a", kind, type);
  });

  it.each([
    ["calendar:meeting-detected", "notification:meeting-detected"],
    ["calendar:reminder", "notification:reminder"],
  ])("%s is relayed unchanged to the notification window", (type, event) => {
    const m = { type, event: { id: "e1" }, minutesUntil: 5, context: { c: 1 } };
    run(m);
    expect(ctx.relay).toHaveBeenCalledWith(event, m);
  });

  it.each([
    [{ type: "calendar:connected", provider: "google" }, {}, [], 1],
    [{ type: "integrations:disconnected", integrationId: "i" }, {}, [], 1],
    [{ type: "work-account:connected", status: "connected" }, { workAccountConnected: true, workAccountError: null }, [["success", "onboarding.workAccount.toastConnected"]], 1],
    [{ type: "work-account:connected", status: "already_connected" }, { workAccountConnected: false, workAccountError: null }, [["error", "onboarding.workAccount.toastAlreadyConnected"]], 0],
    [{ type: "work-account:error", error: "denied" }, { workAccountConnected: false, workAccountError: "denied" }, [["error", "onboarding.workAccount.toastError"]], 0],
  ] as const)("integration message %j", (message, want, toasts, refreshes) => {
    store.setState({ calendarError: "old", workAccountError: "old" });
    run(message);
    expect(store.getSnapshot()).toMatchObject(want);
    if (message.type !== "work-account:error" && message.type !== "work-account:connected") expect(store.getSnapshot().calendarError).toBeNull();
    expect((ctx.toast as ReturnType<typeof vi.fn>).mock.calls).toEqual(toasts);
    expect(cloud.refreshIntegrations).toHaveBeenCalledTimes(refreshes);
  });

  // "app:log-tail" is a reply: the client's channel gives it to the waiting requests.
  it.each(["calendar:debug", "calendar:events", "calendar:meeting-ended", "calendar:detection-signal", "menubar:update", "app:log-tail", "no:such-type"])(
    "%s changes nothing",
    (type) => {
      const before = store.getSnapshot();
      run({ type, anything: 1 });
      expect(store.getSnapshot()).toBe(before);
    },
  );

  it("a member named like a built-in of objects is no handler", () => {
    expect(() => run({ type: "constructor" })).not.toThrow();
    expect(() => run({ type: "__proto__" })).not.toThrow();
  });
});

describe("the hud's handler table", () => {
  let hud: HudContext;
  beforeEach(() => {
    hud = { store, cloud: cloud.session };
  });

  it("takes only the cloud token from auth:state", () => {
    dispatch(hudHandlers, { type: "auth:state", loggedIn: true, jwt: "j" }, hud);
    dispatch(hudHandlers, { type: "auth:state", loggedIn: false, jwt: "j" }, hud);
    expect(cloud.signedIn).toHaveBeenCalledWith("j");
    expect(cloud.clearToken).toHaveBeenCalledOnce();
    expect(cloud.signedOut).not.toHaveBeenCalled();
    expect(store.getSnapshot().authResolved).toBe(false);
  });

  it.each([
    ["an answer is appended, then completed", { type: "meeting:ask:result", answer: " world" }, "Hello world"],
    ["an empty answer completes what streamed", { type: "meeting:ask:result", answer: "" }, "Hello"],
    ["an error completes what streamed", { type: "meeting:ask:error" }, "Hello"],
  ])("%s", (_n, message, text) => {
    dispatch(hudHandlers, { type: "quor:token", token: "Hello" }, hud);
    dispatch(hudHandlers, message, hud);
    expect(store.getSnapshot().chatThread.map((m) => m.text)).toEqual([text]);
    expect(store.getSnapshot().chatStreaming).toBe(false);
  });
});

describe("the notification window's handler table", () => {
  it.each([
    ["calendar:reminder", "reminder"],
    ["calendar:meeting-detected", "meeting-detected"],
    ["auth:state", null],
  ])("%s makes a %s pop-up", (type, kind) => {
    const show = vi.fn();
    const m = { type, event: { id: 1 } };
    dispatch(notificationHandlers, m, { show });
    expect(show.mock.calls).toEqual(kind ? [[kind, m]] : []);
  });
});
