import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell, type MockShellHost } from "../shell";
import { createAppStore } from "../stores/appStore";
import * as reporting from "../lib/reporting";
import { answerToken, fakeSockets, type FakeSocket } from "../test/fakeSocket";
import { fakeCloud } from "../test/fakeCloud";
import { createHudDaemonClient, type WindowDaemonClient } from "./hudClient";
import { daemonLinkAllowed, openDaemonLink } from "./links";
import {
  CONNECT_TIMEOUT_MS,
  CORRELATION_MAX,
  CORRELATION_TTL_MS,
  correlationId,
  createNotificationDaemonClient,
  type NotificationDaemonClient,
} from "./notificationClient";

let host: MockShellHost;
let token: string | null;
let net: ReturnType<typeof fakeSockets>;
let client: WindowDaemonClient | undefined;

const flush = () => vi.advanceTimersByTimeAsync(0);
const cloud = fakeCloud();

beforeEach(() => {
  vi.useFakeTimers();
  host = createMockShellHost();
  token = "tok";
  answerToken(host, () => token);
  net = fakeSockets();
  vi.spyOn(reporting, "captureError").mockImplementation(() => {});
});
afterEach(() => {
  client?.stop();
  client = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Plays a daemon that answers each attempt as `react` says; the attempts as [port, ms since the last].
async function schedule(count: number, react: (s: FakeSocket, n: number) => void) {
  let n = 0;
  for (let guard = 0; net.sockets.length < count && guard < 6000; guard++) {
    while (n < net.sockets.length) {
      react(net.sockets[n]!, n);
      n++;
      await flush();
    }
    await vi.advanceTimersByTimeAsync(50);
  }
  return net.sockets.slice(0, count).map((s, i, all) => [s.port, i === 0 ? 0 : Math.round((s.at - all[i - 1]!.at) / 50) * 50]);
}

const hud = () => {
  client = createHudDaemonClient({
    shell: createShell(host.window("hud")),
    context: { store: createAppStore((cb) => cb()), cloud: cloud.session },
    socket: net.factory,
  });
  client.start();
  return client;
};

describe("the hud window's daemon client", () => {
  it.each([
    ["refused connections", (s: FakeSocket) => s.refuse()],
    ["4401 on either port", (s: FakeSocket) => s.closeFromDaemon(4401)],
  ])("hands a failed primary to the fallback after 200 ms and backs off on the fallback: %s", async (_n, react) => {
    hud();
    expect(await schedule(8, react)).toEqual([
      [8769, 0],
      [8779, 200],
      [8769, 2000],
      [8779, 200],
      [8769, 8000],
      [8779, 200],
      [8769, 30_000],
      [8779, 200],
    ]);
  });

  it("an opened connection resets the delay", async () => {
    hud();
    const got = await schedule(5, (s, n) => {
      if (n === 2) {
        s.accept();
        s.closeFromDaemon(1006);
      } else s.refuse();
    });
    expect(got).toEqual([[8769, 0], [8779, 200], [8769, 2000], [8779, 200], [8769, 2000]]);
  });

  it("sends the token it reads once on open, and nothing when the read fails", async () => {
    hud();
    net.last().accept();
    await flush();
    expect(net.last().sent).toEqual([{ type: "auth", token: "tok" }]);
    expect(client!.connected()).toBe(true);
    token = null;
    net.last().closeFromDaemon(1006);
    await vi.advanceTimersByTimeAsync(200);
    net.last().accept();
    await vi.advanceTimersByTimeAsync(2000);
    expect(net.last().sent).toEqual([]);
    expect(host.calls.filter((c) => c.cmd === "read_ipc_token")).toHaveLength(2);
  });

  it("writes only while open and stops for good", async () => {
    hud();
    expect(client!.send({ type: "telemetry:track", event: "x", properties: {} })).toBe(false);
    net.last().accept();
    expect(client!.send({ type: "telemetry:track", event: "x", properties: {} })).toBe(true);
    client!.stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(net.sockets).toHaveLength(1);
  });
});

describe("the notification window's daemon client", () => {
  let n: NotificationDaemonClient;
  const show = vi.fn();
  const notification = (random = () => 0.5) => {
    n = createNotificationDaemonClient({ shell: createShell(host.window("notification")), context: { show }, socket: net.factory, random });
    client = n;
    n.start();
    return n;
  };

  it("reads the token before connecting and hands an early error on the primary to the fallback after 1 s", async () => {
    notification();
    await vi.advanceTimersByTimeAsync(0);
    expect(net.sockets).toHaveLength(1);
    expect(await schedule(8, (s) => s.refuse())).toEqual([
      [8769, 0],
      [8779, 1000],
      [8769, 1000],
      [8769, 2000],
      [8779, 4000],
      [8769, 8000],
      [8779, 16_000],
      [8769, 30_000],
    ]);
  });

  it.each([
    [0, 750],
    [0.999, 1250],
  ])("jitters the wait by the random factor %s: %s ms", async (r, wait) => {
    notification(() => r);
    await flush();
    net.last().accept();
    await flush();
    net.last().closeFromDaemon(1006);
    const at = Date.now();
    await vi.advanceTimersByTimeAsync(wait - 1);
    expect(net.sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(net.sockets).toHaveLength(2);
    expect(Date.now() - at).toBe(wait);
  });

  it("gives up on a connection that has not opened after 8 s", async () => {
    notification();
    await flush();
    await vi.advanceTimersByTimeAsync(CONNECT_TIMEOUT_MS - 1);
    expect(net.last().readyState).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(net.sockets[0]!.readyState).toBe(3);
    await vi.advanceTimersByTimeAsync(1250);
    expect(net.sockets).toHaveLength(2);
  });

  it("authenticates on open and tags every message with a correlation id, keeping one the caller gave", async () => {
    notification();
    await flush();
    net.last().accept();
    await flush();
    expect(n.send({ type: "notification:dismiss", meetingId: "m" })).toBe(true);
    expect(n.send({ type: "notification:action", meetingId: "m", action: "take-notes", correlationId: "corr_given" })).toBe(true);
    const [auth, dismiss, action] = net.last().sent;
    expect(auth).toEqual({ type: "auth", token: "tok" });
    expect(dismiss!.correlationId).toMatch(/^corr_[0-9a-f]{12}$/);
    expect(action!.correlationId).toBe("corr_given");
    expect(n.pending()).toBe(2);
    net.last().receive({ type: "notification:ack", correlationId: "corr_given" });
    expect(n.pending()).toBe(1);
    expect(n.counts()).toEqual({ sent: 2, received: 1 });
  });

  it("forgets correlation ids that were never answered, by age and by count", async () => {
    notification();
    await flush();
    net.last().accept();
    await flush();
    for (let i = 0; i < CORRELATION_MAX + 10; i++) n.send({ type: "telemetry:track", event: "x", properties: {} });
    expect(n.pending()).toBe(CORRELATION_MAX);
    await vi.advanceTimersByTimeAsync(CORRELATION_TTL_MS + 1);
    expect(n.pending()).toBe(0);
  });

  it("hands the meeting messages to the window and ignores bad frames", async () => {
    notification();
    await flush();
    net.last().accept();
    net.last().receive("{not json");
    net.last().receive({ type: "calendar:reminder", event: { id: 1 }, minutesUntil: 5 });
    expect(show).toHaveBeenCalledWith("reminder", { type: "calendar:reminder", event: { id: 1 }, minutesUntil: 5 });
    expect(reporting.captureError).toHaveBeenCalledWith(expect.any(Error), expect.objectContaining({ problem: "unparsable" }), {
      message: "[daemon] malformed websocket message ignored",
    });
  });

  it("falls back on the last good token when a read fails, but never on one the daemon refused", async () => {
    notification();
    await flush();
    net.last().accept();
    await flush();
    token = null;
    for (const code of [1006, 4401]) {
      net.last().closeFromDaemon(code);
      await vi.advanceTimersByTimeAsync(2000);
      net.last().accept();
      // Three failed reads, 500 ms apart.
      await vi.advanceTimersByTimeAsync(1500);
    }
    expect(net.sockets.map((s) => s.sent.map((m) => m.token))).toEqual([["tok"], ["tok"], []]);
  });

  it("makes correlation ids of six random bytes", () => {
    expect(correlationId((b) => b.map((_, i) => i * 51))).toBe("corr_00336699ccff");
  });
});

describe("links the daemon asks to open", () => {
  it.each([
    ["https://accounts.example/auth?code=1", "sign-in", "https://accounts.example/auth?code=1"],
    ["http://accounts.example/auth", "sign-in", null],
    ["http://calendar.example/x", "page", "http://calendar.example/x"],
    ["javascript:alert(1)", "page", null],
    ["file:///etc/passwd", "page", null],
    ["corvane://oauth", "sign-in", null],
    ["not a url", "page", null],
    [42, "page", null],
  ] as const)("%j as a %s link opens %j", (raw, kind, want) => expect(daemonLinkAllowed(raw, kind)).toBe(want));

  it("falls back on a new tab when the opener fails, and reports a refusal by scheme only", async () => {
    const crumb = vi.spyOn(reporting, "addBreadcrumb").mockImplementation(() => {});
    const tab = vi.fn();
    vi.stubGlobal("open", tab);
    await openDaemonLink("https://x.example/?code=secret", "sign-in", "auth:url", () => Promise.reject(new Error("denied")));
    expect(tab).toHaveBeenCalledWith("https://x.example/?code=secret", "_blank", "noopener");
    const opener = vi.fn();
    expect(await openDaemonLink("ftp://x.example/?code=secret", "page", "calendar:url", opener)).toBe(false);
    expect(opener).not.toHaveBeenCalled();
    expect(crumb).toHaveBeenCalledWith("daemon", "refused to open a link from the daemon", "warning", { type: "calendar:url", scheme: "ftp:" });
    vi.unstubAllGlobals();
  });
});
