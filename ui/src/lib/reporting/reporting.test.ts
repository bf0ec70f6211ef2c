import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  addBreadcrumb,
  classifyError,
  forgetLastSignature,
  redactSecrets,
  redactSecretsDeep,
  reportError,
  resetReporter,
  setReportedUser,
  setReportedWindow,
  startReporter,
  toastText,
  type ReportClient,
} from "./index";

function fakeClient() {
  const seen: { op: string; args: unknown[] }[] = [];
  const client: ReportClient = {
    captureException: (...args) => void seen.push({ op: "capture", args }),
    addBreadcrumb: (...args) => void seen.push({ op: "crumb", args }),
    setUser: (...args) => void seen.push({ op: "user", args }),
    setTag: (...args) => void seen.push({ op: "tag", args }),
  };
  return { client, seen };
}

const settings = { endpoint: "https://key@o1.ingest.example/1", release: "0.2.0-64", environment: "production" };

// A rejection whose cause leads back to itself, the way some libraries wrap their errors.
function selfCaused() {
  const e: { name: string; cause?: unknown; error?: unknown } = { name: "Wrapped" };
  e.cause = { error: e };
  return e;
}

describe("classification", () => {
  it.each([
    ["Connection refused by peer", "websocket", "websocket", "status.issue.websocket | Connection refused by peer"],
    [{ kind: "Auth", message: "bad code" }, "permission", "unhandled-rejection", "status.issue.permission | bad code"],
    [{ kind: "ipc", message: "Failed to read IPC token" }, "ipc", "unhandled-rejection", "status.issue.ipc | Failed to read IPC token"],
    [{ kind: "InputError", message: "x" }, "validation", "unhandled-rejection", "status.issue.validation | x"],
    [new Error("Command foo not found"), "ipc", "unhandled-rejection", "status.issue.ipc | Command foo not found"],
    [new Error("field is required"), "validation", "unhandled-rejection", "status.issue.validation | field is required"],
    [new Error("screen recording blocked"), "permission", "unhandled-rejection", "status.issue.permission | screen recording blocked"],
    [new Error("something broke"), "unknown", "global-error", "something broke"],
    [Object.assign(new Error("aborted"), { name: "AbortError" }), "ipc", "unhandled-rejection", "status.issue.ipc | aborted"],
  ])("%j is %s from %s and toasts %j", (raw, kind, source, toast) => {
    const c = classifyError(raw);
    expect([c.kind, c.source, toastText(c, (key, message) => `${key} | ${message}`, c.message)]).toEqual([kind, source, toast]);
    expect(c.signature).toBe(`${kind}:${source}:${c.message}`);
  });

  it.each([
    ["", undefined, "Unknown error"],
    ["", "Saving failed", "Saving failed"],
    [new Error("outer", { cause: { errors: [{ message: "inner" }] } }), undefined, "inner"],
    [{ errors: [{ message: "first" }, { message: "second" }], message: "own" }, undefined, "first"],
    [{ error: {}, reason: { message: "why" } }, undefined, "why"],
    [{ cause: "text cause" }, undefined, "text cause"],
    [42, "fallback", "fallback"],
    [null, undefined, "Unknown error"],
    [selfCaused(), "Nothing to say", "Nothing to say"],
    [{ error: selfCaused(), reason: { message: "the reason" } }, undefined, "the reason"],
  ])("the message of %j (fallback %j) is %j", (raw, fallback, want) => {
    expect(classifyError(raw, undefined, fallback).message).toBe(want);
  });

  it("keeps the caller's source", () => expect(classifyError("socket closed", "boundary").source).toBe("boundary"));
});

describe("reporter", () => {
  beforeEach(() => {
    resetReporter();
    vi.useFakeTimers();
  });
  afterEach(() => vi.useRealTimers());

  it("sends nothing without an endpoint, yet still classifies", async () => {
    const load = vi.fn();
    expect(await startReporter({ ...settings, endpoint: "" }, load)).toBe(false);
    expect(load).not.toHaveBeenCalled();
    expect(reportError("denied").kind).toBe("permission");
  });

  it("strips sensitive members at any depth before anything is sent", async () => {
    const { client, seen } = fakeClient();
    await startReporter(settings, async () => client);
    addBreadcrumb("daemon", "message", undefined, {
      authToken: "t0k",
      nested: { Body: "hello", list: [{ apiKey: "k" }, { kept: 1 }] },
      meetingId: "m-1",
      sign: { code: "424242", recoveryCodes: ["a"], otp: "1", statusCode: 400 },
    });
    expect(seen).toEqual([
      {
        op: "crumb",
        args: [
          {
            category: "daemon",
            message: "message",
            level: "info",
            data: {
              authToken: "[stripped]",
              nested: { Body: "[stripped]", list: [{ apiKey: "[stripped]" }, { kept: 1 }] },
              meetingId: "m-1",
              sign: { code: "[stripped]", recoveryCodes: "[stripped]", otp: "[stripped]", statusCode: 400 },
            },
          },
        ],
      },
    ]);
  });

  it("cuts the token out of a chat address wherever it appears in what is sent", async () => {
    const { client, seen } = fakeClient();
    await startReporter(settings, async () => client);
    const url = "ws://127.0.0.1:8791/v1/acme/projects/main/chat?access-token=eyJ.abc-_.sig&x=1";
    addBreadcrumb("chat", `closed ${url}`, "warning", { url, list: [`to ${url}`], attempt: 2 });
    reportError(new Error("boom"), "websocket");
    const [crumb, capture] = seen.map((s) => JSON.stringify(s.args));
    expect(crumb).not.toContain("eyJ");
    expect(crumb).toContain("chat?access-token=[stripped]&x=1");
    expect(crumb).toContain('"attempt":2');
    expect(capture).toContain("boom");
    expect(redactSecrets("a ACCESS_TOKEN=s3cr3t b")).toBe("a ACCESS_TOKEN=[stripped] b");
    // The socket diagnostics keep their members (a close code is no sign-in code) and lose the token.
    expect(redactSecretsDeep({ code: 1006, reason: [`bye ${url}`] })).toEqual({ code: 1006, reason: [`bye ${url.replace("eyJ.abc-_.sig", "[stripped]")}`] });
  });

  it("sends the same error once within 2 s and again after, unless the signature is forgotten", async () => {
    const { client, seen } = fakeClient();
    await startReporter(settings, async () => client);
    const captures = () => seen.filter((s) => s.op === "capture").length;
    reportError(new Error("boom"));
    vi.advanceTimersByTime(1999);
    reportError(new Error("boom"));
    expect(captures()).toBe(1);
    vi.advanceTimersByTime(1);
    reportError(new Error("boom"));
    expect(captures()).toBe(2);
    forgetLastSignature();
    reportError(new Error("boom"));
    expect(captures()).toBe(3);
    reportError(new Error("other"));
    reportError(new Error("boom"));
    expect(captures()).toBe(5);
    expect(seen[0].args[1]).toEqual({ tags: { source: "global-error", kind: "unknown" }, extra: { message: "boom" } });
  });

  it("holds what happens before the client has loaded and sends it in order", async () => {
    const { client, seen } = fakeClient();
    let loaded!: (c: ReportClient) => void;
    const started = startReporter(settings, () => new Promise((r) => (loaded = r)));
    setReportedUser({ email: "ada@example.com" });
    addBreadcrumb("a", "first");
    setReportedUser(null);
    expect(seen).toEqual([]);
    loaded(client);
    await started;
    expect(seen.map((s) => [s.op, s.args[0]])).toEqual([
      ["user", { email: "ada@example.com" }],
      ["crumb", { category: "a", message: "first", level: "info" }],
      ["user", null],
    ]);
  });

  it("tags every capture with the page's window, set before the client has loaded", async () => {
    const { client, seen } = fakeClient();
    let loaded!: (c: ReportClient) => void;
    const started = startReporter(settings, () => new Promise((r) => (loaded = r)));
    setReportedWindow("hud");
    reportError(new Error("early"), "websocket");
    loaded(client);
    await started;
    reportError(new Error("late"), "boundary");
    expect(seen[0]).toEqual({ op: "tag", args: ["window", "hud"] });
    expect(seen.filter((s) => s.op === "capture").map((s) => (s.args[1] as { tags: unknown }).tags)).toEqual([
      { window: "hud", source: "websocket", kind: "unknown" },
      { window: "hud", source: "boundary", kind: "unknown" },
    ]);
  });

  it("stays off when the client cannot be loaded", async () => {
    expect(await startReporter(settings, () => Promise.reject(new Error("chunk failed")))).toBe(false);
    expect(() => reportError("x")).not.toThrow();
  });
});

describe("waiting for the first frame", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("ends in the task after the first frame, and by the limit in a window that draws no frame", async () => {
    const { afterFirstFrame } = await import("./afterFirstFrame");
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    const ended: string[] = [];
    void afterFirstFrame(2000).then(() => ended.push("drawn"));
    void afterFirstFrame(2000).then(() => ended.push("hidden"));
    const drawn = frames[0];
    await vi.advanceTimersByTimeAsync(1000);
    expect(ended).toEqual([]);
    drawn?.(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(ended).toEqual(["drawn"]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(ended).toEqual(["drawn", "hidden"]);
  });
});
