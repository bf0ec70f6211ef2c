import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell, type MockShellHost } from "../shell";
import { createAppStore, type FrameStore } from "../stores/appStore";
import * as reporting from "../lib/reporting";
import { answerToken, fakeSockets } from "../test/fakeSocket";
import { fakeCloud, type FakeCloud } from "../test/fakeCloud";
import { createDaemonClient, FIRST_REQUESTS, LOG_TAIL_TIMEOUT_MS, START_TIMEOUT_MS, type DaemonClient } from "./mainClient";
import { MAX_FRAME_CHARS } from "./protocol";

let host: MockShellHost;
let store: FrameStore;
let token: string | null;
let net: ReturnType<typeof fakeSockets>;
let cloud: FakeCloud;
let client: DaemonClient;
let captured: ReturnType<typeof vi.spyOn>;

const flush = () => vi.advanceTimersByTimeAsync(0);

function makeClient(inShell = true) {
  client = createDaemonClient({
    store,
    shell: createShell(host.window("main")),
    cloud: cloud.session,
    inShell,
    context: { open: vi.fn(), relay: vi.fn(), toast: vi.fn() },
    socket: (url) => net.factory(url),
  });
  return client;
}

beforeEach(() => {
  vi.useFakeTimers();
  host = createMockShellHost();
  token = "tok-1";
  answerToken(host, () => token);
  store = createAppStore((cb) => cb());
  net = fakeSockets();
  cloud = fakeCloud();
  captured = vi.spyOn(reporting, "captureError").mockImplementation(() => {});
});
afterEach(() => {
  client?.stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Every attempt is refused; the attempts as [port, ms since the previous one].
async function attemptsWhileDown(count: number, react: (n: number) => "refuse" | number = () => "refuse") {
  const start = Date.now();
  makeClient().start();
  await flush();
  for (let n = 0; net.sockets.length < count && Date.now() - start < 600_000; ) {
    while (n < net.sockets.length) {
      const s = net.sockets[n++]!;
      const how = react(n - 1);
      if (how === "refuse") s.refuse();
      else s.closeFromDaemon(how);
      await flush();
    }
    await vi.advanceTimersByTimeAsync(100);
  }
  return net.sockets.slice(0, count).map((s, i, all) => [s.port, i === 0 ? 0 : Math.round((s.at - all[i - 1]!.at) / 100) * 100]);
}

describe("the main window's daemon client", () => {
  it("runs the reconnect schedule while the daemon is down, alternating ports", async () => {
    expect(await attemptsWhileDown(10)).toEqual([
      [8769, 0],
      [8779, 0],
      [8769, 1000],
      [8769, 2000],
      [8779, 4000],
      [8769, 8000],
      [8779, 16_000],
      [8769, 30_000],
      [8779, 30_000],
      [8769, 30_000],
    ]);
  });

  it.each([
    ["4401 on the primary port moves to the fallback at once", [4401, 4401, 4401], [[8769, 0], [8779, 0], [8769, 1000]]],
    ["4401 on the fallback port backs off like any close", [1006, 4401, 4401, 4401], [[8769, 0], [8769, 1000], [8779, 0], [8769, 2000]]],
  ])("%s", async (_name, codes, want) => {
    const got = await attemptsWhileDown(want.length, (n) => codes[n] ?? 1006);
    expect(got).toEqual(want);
  });

  it("reads the token again after a 4401 instead of reusing the refused one", async () => {
    makeClient().start();
    await flush();
    token = "tok-2";
    net.last().accept();
    net.last().closeFromDaemon(4401);
    await flush();
    net.last().accept();
    expect(net.sockets.map((s) => [s.port, s.sent[0]])).toEqual([
      [8769, { type: "auth", token: "tok-1" }],
      [8779, { type: "auth", token: "tok-2" }],
    ]);
  });

  it("authenticates first, then asks for the window's state, and marks the store connected", async () => {
    makeClient().start();
    await flush();
    expect(store.getSnapshot().connected).toBe(false);
    net.last().accept();
    expect(net.last().sent).toEqual([{ type: "auth", token: "tok-1" }, ...FIRST_REQUESTS.map((type) => ({ type }))]);
    expect(store.getSnapshot()).toMatchObject({ connected: true, statusState: "ok" });
    net.last().closeFromDaemon(1006);
    expect(store.getSnapshot()).toMatchObject({ connected: false, statusState: "offline" });
  });

  it("without a token signs out after three reads 500 ms apart and opens no socket", async () => {
    token = null;
    makeClient().start();
    await vi.advanceTimersByTimeAsync(999);
    expect(store.getSnapshot().authResolved).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(host.calls.filter((c) => c.cmd === "read_ipc_token")).toHaveLength(3);
    expect(store.getSnapshot()).toMatchObject({ authResolved: true, loggedIn: false, authToken: null, connected: false });
    token = "tok-late";
    await vi.advanceTimersByTimeAsync(60_000);
    expect(net.sockets).toHaveLength(0);
    expect(client.timedOut()).toBe(false);
  });

  it("gives up waiting for a sign-in state after 20 s, reports it, and starts over on retry", async () => {
    // The daemon is down until the retry.
    let down = true;
    const factory = net.factory;
    net.factory = (url) => {
      const s = factory(url) as ReturnType<typeof net.last>;
      if (down) queueMicrotask(() => s.refuse());
      return s;
    };
    makeClient().start();
    const seen: boolean[] = [];
    client.subscribe(() => seen.push(client.timedOut()));
    await vi.advanceTimersByTimeAsync(START_TIMEOUT_MS - 1);
    expect(client.timedOut()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(client.timedOut()).toBe(true);
    expect(captured).toHaveBeenCalledWith(expect.anything(), expect.anything(), { message: "Daemon did not connect within timeout" });
    down = false;
    const before = net.sockets.length;
    client.retryConnection();
    await flush();
    expect(client.timedOut()).toBe(false);
    expect(net.sockets.length).toBe(before + 1);
    expect(net.last().port).toBe(8769);
    net.last().accept();
    net.last().receive({ type: "auth:state", loggedIn: false });
    await vi.advanceTimersByTimeAsync(START_TIMEOUT_MS * 2);
    expect(client.timedOut()).toBe(false);
    expect(seen).toEqual([true, false]);
  });

  it("a sign-in state in time keeps the error screen away", async () => {
    makeClient().start();
    await flush();
    net.last().accept();
    net.last().receive({ type: "auth:state", loggedIn: true, jwt: "j" });
    await vi.advanceTimersByTimeAsync(START_TIMEOUT_MS + 1);
    expect(client.timedOut()).toBe(false);
  });

  it.each([
    ["a new token", "tok-2", true],
    ["the same token", "tok-1", false],
  ])("while backing off at 30 s, %s reconnects within about 2 s: %s", async (_n, next, early) => {
    await attemptsWhileDown(8);
    // Opened once with tok-1 so the watch has something to compare with.
    net.last().accept();
    net.last().closeFromDaemon(1006);
    await flush();
    const count = net.sockets.length;
    token = next;
    await vi.advanceTimersByTimeAsync(2000 + 1000);
    expect(net.sockets.length > count).toBe(early);
    if (early) {
      expect(net.last().port).toBe(8769);
      // The delay went back to its start: a refusal now hands over to the fallback at once.
      net.last().refuse();
      await flush();
      expect(net.last().port).toBe(8779);
    }
  });

  it("writes only on an open socket, with no queue, and clears the cloud session before a logout", async () => {
    makeClient().start();
    await flush();
    expect(client.send({ type: "telemetry:track", event: "x", properties: {} })).toBe(false);
    net.last().accept();
    expect(client.send({ type: "auth:logout" })).toBe(true);
    expect(cloud.loggingOut).toHaveBeenCalledTimes(1);
    expect(net.last().sent.map((m) => m.type)).toEqual(["auth", ...FIRST_REQUESTS, "auth:logout"]);
  });

  it("sends auth:refreshed when the cloud asks for a fresh token", async () => {
    makeClient().start();
    await flush();
    net.last().accept();
    const request = cloud.onRefreshNeeded.mock.calls[0]![0] as () => void;
    request();
    expect(net.last().sent.at(-1)).toEqual({ type: "auth:refreshed" });
  });

  it("resolves log-tail requests with the next log, with nothing when offline, and with nothing after 2 s", async () => {
    makeClient().start();
    await flush();
    await expect(client.requestLogTail()).resolves.toBe("");
    net.last().accept();
    const a = client.requestLogTail();
    const b = client.requestLogTail();
    net.last().receive({ type: "app:log-tail", log: "line 1\nline 2" });
    await expect(Promise.all([a, b])).resolves.toEqual(["line 1\nline 2", "line 1\nline 2"]);
    const late = client.requestLogTail();
    await vi.advanceTimersByTimeAsync(LOG_TAIL_TIMEOUT_MS);
    await expect(late).resolves.toBe("");
    expect(net.last().sent.filter((m) => m.type === "app:get-log-tail")).toHaveLength(3);
  });

  it("drops bad frames, reporting each kind once and never the frame, and survives a failing handler", async () => {
    makeClient().start();
    await flush();
    net.last().accept();
    const secret = '{"type":"auth:state","jwt":"SECRET"';
    for (const frame of [secret, secret, "x".repeat(MAX_FRAME_CHARS + 1), new ArrayBuffer(4), "[1]", '{"type":7}', "null"]) {
      expect(() => net.last().receive(frame)).not.toThrow();
    }
    const problems = captured.mock.calls.map((c) => (c[1] as Record<string, string>).problem);
    expect(problems).toEqual(["unparsable", "oversized", "binary", "not-a-message"]);
    expect(JSON.stringify(captured.mock.calls)).not.toContain("SECRET");
    expect(store.getSnapshot().authResolved).toBe(false);
    // A message type no row handles changes nothing; a well-formed one still works afterwards.
    net.last().receive({ type: "no:such-type" });
    net.last().receive({ type: "auth:state", loggedIn: true, jwt: "j" });
    expect(store.getSnapshot()).toMatchObject({ authResolved: true, loggedIn: true, authToken: "j" });
  });

  it("outside the program is signed out at once and never connects", async () => {
    makeClient(false).start();
    await vi.advanceTimersByTimeAsync(START_TIMEOUT_MS * 2);
    expect(store.getSnapshot()).toMatchObject({ authResolved: true, loggedIn: false, connected: false });
    expect(net.sockets).toHaveLength(0);
    expect(host.calls).toHaveLength(0);
  });

  it("a socket that cannot be made is reported; only a signed-in window keeps trying", async () => {
    for (const loggedIn of [false, true]) {
      store.reset();
      if (loggedIn) store.setState({ authResolved: true, loggedIn: true, authToken: "t" });
      let opens = 0;
      client = createDaemonClient({
        store,
        shell: createShell(host.window("main")),
        cloud: cloud.session,
        inShell: true,
        context: { open: vi.fn(), relay: vi.fn(), toast: vi.fn() },
        socket: () => {
          opens++;
          throw new Error("refused by policy");
        },
      });
      client.start();
      await vi.advanceTimersByTimeAsync(10_000);
      client.stop();
      expect(store.getSnapshot().loggedIn).toBe(loggedIn);
      expect(opens > 1).toBe(loggedIn);
    }
    expect(captured).toHaveBeenCalledWith(expect.any(Error), expect.anything(), { message: "[desktop] websocket bootstrap failed" });
  });

  it("stops for good when the page goes away", async () => {
    makeClient().start();
    await flush();
    net.last().accept();
    client.stop();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(net.sockets).toHaveLength(1);
    expect(net.sockets[0]!.readyState).toBe(3);
  });
});
