import { describe, expect, it } from "vitest";
import { createAppStore } from "../../stores/appStore";
import { startMainWindowAnalytics } from "../../app/analytics";
import { watchRecordings } from "../../features/recording/recordingAnalytics";
import { AnalyticsEvent, createTelemetryQueue, watchSignIns, WAITING_LIMIT, type AnalyticsEventName } from "./analytics";
import { STRIPPED } from "./scrub";

type Sent = { type: string; event: string; properties: Record<string, unknown> };

// A daemon socket as the queue sees it: it takes messages only while open.
function socket(open = true) {
  const sent: Sent[] = [];
  const state = { open, throwNext: false };
  const send = (m: Record<string, unknown>) => {
    if (state.throwNext) {
      state.throwNext = false;
      throw new Error("socket gone");
    }
    if (!state.open) return false;
    sent.push(m as Sent);
    return true;
  };
  return { sent, state, send, events: () => sent.map((m) => `${m.event}${m.properties.n ?? ""}`) };
}

const PAGE = AnalyticsEvent.PAGE_VIEWED;

describe("the analytics queue", () => {
  it("keeps the newest 20 events until a sender is attached, then sends them oldest first", () => {
    const q = createTelemetryQueue();
    for (let n = 1; n <= WAITING_LIMIT + 1; n++) q.track(PAGE, { n });
    expect(q.waiting()).toBe(20);
    const s = socket();
    q.attach(s.send);
    expect(s.events()).toEqual(Array.from({ length: 20 }, (_, i) => `Page viewed${i + 2}`));
    expect(s.sent[0]).toEqual({ type: "telemetry:track", event: "Page viewed", properties: { n: 2 } });
    q.track(AnalyticsEvent.SIGNED_IN);
    expect(s.sent.at(-1)).toEqual({ type: "telemetry:track", event: "Signed in", properties: {} });
  });

  it.each<[string, (q: ReturnType<typeof createTelemetryQueue>, s: ReturnType<typeof socket>) => void, string[]]>([
    [
      "what a closed socket refuses waits for it to open, in order",
      (q, s) => {
        s.state.open = false;
        q.track(PAGE, { n: 1 });
        q.track(PAGE, { n: 2 });
        s.state.open = true;
        q.flush();
        q.track(PAGE, { n: 3 });
      },
      ["Page viewed1", "Page viewed2", "Page viewed3"],
    ],
    [
      "an event tracked while others wait goes after them",
      (q, s) => {
        s.state.open = false;
        q.track(PAGE, { n: 1 });
        s.state.open = true;
        q.track(PAGE, { n: 2 });
      },
      ["Page viewed1", "Page viewed2"],
    ],
    [
      "a throwing sender loses that event only",
      (q, s) => {
        s.state.throwNext = true;
        q.track(PAGE, { n: 1 });
        q.track(PAGE, { n: 2 });
      },
      ["Page viewed2"],
    ],
    [
      "a detached sender gets nothing; the next one gets what waited",
      (q, s) => {
        q.attach(null);
        q.track(PAGE, { n: 1 });
        q.attach(s.send);
      },
      ["Page viewed1"],
    ],
  ])("%s", (_name, steps, expected) => {
    const q = createTelemetryQueue();
    const s = socket();
    q.attach(s.send);
    steps(q, s);
    expect(s.events()).toEqual(expected);
  });

  it("strips tokens, secrets and what people wrote from the properties, however deep", () => {
    const q = createTelemetryQueue();
    const s = socket();
    q.attach(s.send);
    q.track(AnalyticsEvent.API_REQUEST_FAILED, {
      method: "GET",
      path: "/v1/me",
      status: 401,
      authToken: "eyJ.secret",
      detail: [{ Body: "hello", code: "424242", statusCode: 7 }],
    });
    expect(s.sent[0]!.properties).toEqual({
      method: "GET",
      path: "/v1/me",
      status: 401,
      authToken: STRIPPED,
      detail: [{ Body: STRIPPED, code: STRIPPED, statusCode: 7 }],
    });
  });
});

describe("the main window's analytics", () => {
  it("sends what it tracked before the daemon socket opened once it opens", async () => {
    const store = createAppStore((cb) => cb());
    const q = createTelemetryQueue();
    const sent: Sent[] = [];
    const send = (m: Record<string, unknown>) => store.getSnapshot().connected && sent.push(m as Sent) > 0;
    const stop = startMainWindowAnalytics(store, send, q);
    q.track(PAGE, { path: "/" });
    expect(sent).toEqual([]);
    store.setConnected(true);
    await Promise.resolve();
    expect(sent.map((m) => m.properties)).toEqual([{ path: "/" }]);
    stop();
    q.track(PAGE, { path: "/meetings" });
    expect(sent).toHaveLength(1);
  });

  it.each<[string, { authResolved: boolean; loggedIn: boolean }[], string[]]>([
    ["a user signed in when the program started did not sign in", [{ authResolved: false, loggedIn: false }, { authResolved: true, loggedIn: true }], []],
    [
      "signing in and out after the first state",
      [{ authResolved: true, loggedIn: false }, { authResolved: true, loggedIn: true }, { authResolved: true, loggedIn: false }],
      ['Signed in {}', 'Signed out {"reason":"manual"}'],
    ],
    ["the same state again is no change", [{ authResolved: true, loggedIn: true }, { authResolved: true, loggedIn: true }], []],
  ])("sign-in events: %s", (_name, states, expected) => {
    const store = createAppStore((cb) => cb());
    const seen: string[] = [];
    const off = watchSignIns(store, (event: AnalyticsEventName, p) => seen.push(`${event} ${JSON.stringify(p)}`));
    for (const s of states) store.setState(s);
    off();
    expect(seen).toEqual(expected);
  });

  it("counts a recording from its start to its end, with the daemon's meeting id", () => {
    const store = createAppStore((cb) => cb());
    let now = 1_000;
    const seen: unknown[] = [];
    const off = watchRecordings(store, (event, p) => seen.push([event, p]), () => now);
    store.setState({ instantMeetingRecording: true });
    now = 6_500;
    store.setState({ meetingId: "d-7" });
    store.setState({ instantMeetingRecording: false });
    off();
    expect(seen).toEqual([
      ["Meeting recording started", { meetingId: "", source: "manual" }],
      ["Meeting recording ended", { meetingId: "d-7", durationMs: 5_500 }],
    ]);

    const late = createAppStore((cb) => cb());
    late.setState({ instantMeetingRecording: true });
    const after: unknown[] = [];
    watchRecordings(late, (event, p) => after.push([event, p]));
    late.setState({ instantMeetingRecording: false });
    expect(after).toEqual([["Meeting recording ended", { meetingId: "", durationMs: 0 }]]);
  });
});
