import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createApiTokenHolder } from "../../api/token";
import { createAppStore } from "../../stores/appStore";
import { fakeSockets, type FakeSocket } from "../../test/fakeSocket";
import { createCoachingController, COACHING_UNAVAILABLE, type AssistantInputs } from "./controller";
import type { Direction } from "./diagnostics";
import { latchScope } from "./scope";

const inputs: AssistantInputs = { meetingId: "m/1", orgName: "ada org", projectName: "main", hasToken: true };

function setup(random = () => 0.5) {
  const store = createAppStore((cb) => cb());
  const tokens = createApiTokenHolder();
  tokens.setApiToken("tok-1");
  const net = fakeSockets(() => Date.now());
  const diagnostics: { label: string; data: Record<string, unknown>; direction: Direction }[] = [];
  const coaching = createCoachingController({
    store,
    origin: "ws://cloud.test",
    open: net.factory,
    token: () => tokens.getApiToken(),
    diagnose: (label, data, direction) => void diagnostics.push({ label, data: data as Record<string, unknown>, direction }),
    random,
  });
  const closes = () => diagnostics.filter((d) => d.label === "socket-closed").map((d) => d.data);
  return { store, tokens, net, coaching, diagnostics, closes, status: () => store.getSnapshot().coachingStatus };
}

const sentTypes = (s: FakeSocket) => s.sent.map((m) => m.type);

describe("the coaching socket", () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }));
  afterEach(() => vi.useRealTimers());

  it("opens the meeting's encoded address and sends auth before the messages queued while it connected", async () => {
    const t = setup();
    t.coaching.update(inputs);
    const s = t.net.last();
    expect(s.url).toBe("ws://cloud.test/v1/ada%20org/projects/main/meetings/m%2F1/coaching");
    expect(t.status()).toBe("connecting");
    s.accept();
    expect(s.sent).toEqual([{ type: "auth", token: "tok-1" }]);
    s.receive({ type: "ready" });
    s.receive({ type: "sentiment", value: "positive", score: 0.82, trigger: "pricing" });
    s.receive("{not json");
    s.receive({ type: "coaching_data", coaching_type: "action", coaching_text: "Ask about budget" });
    s.receive({ type: "coaching_data", coaching_type: "strategy", coaching_text: "Anchor high" });
    const st = t.store.getSnapshot();
    expect(st.coachingStatus).toBe("ready");
    expect(st.coachingSentiment).toEqual({ value: "positive", score: 0.82, trigger: "pricing" });
    expect(st.coachingItems).toEqual([
      { id: 0, coaching_type: "action", coaching_text: "Ask about budget" },
      { id: 1, coaching_type: "strategy", coaching_text: "Anchor high" },
    ]);
    expect(t.diagnostics.map((d) => d.label)).toEqual(["effect-check", "session-start", "ready", "sentiment", "error", "coaching_data", "coaching_data"]);
  });

  it.each([
    // A pong before the next ping keeps the socket; one that comes only after a later ping went
    // out leaves the first ping's deadline running.
    ["every ping answered in time", [31_000, 61_000, 91_000, 121_000, 151_000, 181_000], 200_000, false],
    ["a pong late by one ping", [61_000], 75_000, true],
    ["no pong at all", [], 75_000, true],
  ])("pings every 30 s and closes 45 s after a ping that got no pong in time: %s", async (_name, pongsAt, until, closed) => {
    const t = setup();
    t.coaching.update(inputs);
    const s = t.net.last();
    s.accept();
    s.receive({ type: "ready" });
    for (const at of pongsAt) {
      await vi.advanceTimersByTimeAsync(at - Date.now());
      s.receive({ type: "pong" });
    }
    await vi.advanceTimersByTimeAsync(until - 1 - Date.now());
    expect(s.readyState).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.readyState === 3).toBe(closed);
    expect(sentTypes(s).filter((x) => x === "ping").length).toBeGreaterThanOrEqual(closed ? 2 : 6);
  });

  it("gives up on a socket that does not open within 8 s and tries again", async () => {
    const t = setup();
    t.coaching.update(inputs);
    await vi.advanceTimersByTimeAsync(7_999);
    expect(t.net.sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.status()).toBe("error");
    expect(t.store.getSnapshot().coachingErrorMessage).toBe(COACHING_UNAVAILABLE);
    expect(t.closes()[0]).toMatchObject({ wasOpened: false, reason: "(no reason)", upgradeFailureStreak: 0, attempt: 0 });
    await vi.advanceTimersByTimeAsync(1000);
    expect(t.net.sockets).toHaveLength(2);
    expect(t.status()).toBe("connecting");
  });

  it.each([
    ["the least", () => 0, [750, 1500, 3000, 6000, 12_000, 22_500, 22_500, 22_500, 22_500, 22_500, 22_500]],
    ["the most", () => 0.999_999, [1250, 2500, 5000, 10_000, 20_000, 37_500, 37_500, 37_500, 37_500, 37_500, 37_500]],
  ])("retries without end, doubling up to 30 s with %s jitter", async (_name, random, waits) => {
    const t = setup(random);
    t.coaching.update(inputs);
    for (const wait of waits) {
      const before = t.net.sockets.length;
      t.net.last().refuse();
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(t.net.sockets).toHaveLength(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(t.net.sockets).toHaveLength(before + 1);
    }
    expect(t.closes().map((c) => c.upgradeFailureStreak)).toEqual(waits.map((_, i) => i + 1));
  });

  it("counts refused upgrades in a row, and starts again from 0 after a socket that opened", async () => {
    const t = setup();
    t.coaching.update(inputs);
    t.net.last().refuse();
    await vi.advanceTimersByTimeAsync(1000);
    t.net.last().refuse();
    await vi.advanceTimersByTimeAsync(2000);
    t.net.last().accept();
    t.net.last().closeFromDaemon(1006);
    await vi.advanceTimersByTimeAsync(4000);
    t.net.last().closeFromDaemon(4000);
    expect(t.closes().map((c) => [c.upgradeFailureStreak, c.wasOpened, c.code])).toEqual([
      [1, false, 1006],
      [2, false, 1006],
      [0, true, 1006],
      [0, false, 4000],
    ]);
  });

  it("connects at once on Retry, and the next failure waits 1 s again", async () => {
    const t = setup();
    t.coaching.update(inputs);
    for (let i = 0; i < 4; i++) {
      t.net.last().refuse();
      await vi.runOnlyPendingTimersAsync();
    }
    t.net.last().refuse();
    expect(t.status()).toBe("error");
    const before = t.net.sockets.length;
    t.coaching.retry();
    expect(t.net.sockets).toHaveLength(before + 1);
    expect(t.status()).toBe("connecting");
    t.net.last().refuse();
    await vi.advanceTimersByTimeAsync(999);
    expect(t.net.sockets).toHaveLength(before + 1);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.net.sockets).toHaveLength(before + 2);
  });

  it("keeps trying while the token is gone, and connects with the new one when it is back", async () => {
    const t = setup();
    t.coaching.update(inputs);
    t.tokens.setApiToken(null);
    t.net.last().refuse();
    await vi.advanceTimersByTimeAsync(1000 + 2000);
    expect(t.net.sockets).toHaveLength(1);
    expect(t.status()).toBe("error");
    t.tokens.setApiToken("tok-2");
    await vi.advanceTimersByTimeAsync(4000);
    expect(t.net.sockets).toHaveLength(2);
    t.net.last().accept();
    expect(t.net.last().sent[0]).toEqual({ type: "auth", token: "tok-2" });
  });

  it("waits for all four inputs, and drops the old meeting's socket and timers when they change or the page goes", async () => {
    const t = setup();
    for (const missing of ["meetingId", "orgName", "projectName"] as const) t.coaching.update({ ...inputs, [missing]: null });
    t.coaching.update({ ...inputs, hasToken: false });
    expect(t.net.sockets).toHaveLength(0);
    t.coaching.update(inputs);
    const first = t.net.last();
    first.accept();
    t.coaching.update({ ...inputs, meetingId: "m-2" });
    expect(first.readyState).toBe(3);
    expect(t.net.last().url).toContain("/meetings/m-2/coaching");
    t.net.last().refuse();
    t.coaching.stop();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(t.net.sockets).toHaveLength(2);
  });
});

describe("the meeting's organization and project", () => {
  it.each([
    ["are taken with a new meeting id", { meetingId: "a", orgName: "o", projectName: "p" }, "b", ["o2", "p2"], ["o2", "p2"]],
    ["stay while the meeting id stays", { meetingId: "a", orgName: "o", projectName: "p" }, "a", ["o2", "p2"], ["o", "p"]],
    ["are filled in when they were unknown", { meetingId: "a", orgName: "o", projectName: null }, "a", ["o2", "p2"], ["o", "p2"]],
    ["stay unknown while nothing is known", { meetingId: "a", orgName: null, projectName: null }, "a", ["", ""], [null, null]],
  ])("%s", (_name, previous, meetingId, [orgName, projectName], want) => {
    const got = latchScope(previous, meetingId, { orgName: orgName!, projectName: projectName! });
    expect([got.orgName, got.projectName]).toEqual(want);
  });
});
