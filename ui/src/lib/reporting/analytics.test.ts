import { describe, expect, it } from "vitest";
import { AnalyticsEvent, createTelemetryQueue, watchSignIns, WAITING_LIMIT, type AnalyticsEventName, type SignInSource } from "./analytics";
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

// The sign-in members of the page's store, telling every listener of each new state.
function signInState(): SignInSource & { setState(next: { authResolved: boolean; loggedIn: boolean }): void } {
  let state = { authResolved: false, loggedIn: false };
  const listeners = new Set<() => void>();
  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    setState(next) {
      state = next;
      for (const l of listeners) l();
    },
  };
}

describe("sign-in events off the store", () => {
  it.each<[string, { authResolved: boolean; loggedIn: boolean }[], string[]]>([
    ["a user signed in when the program started did not sign in", [{ authResolved: false, loggedIn: false }, { authResolved: true, loggedIn: true }], []],
    [
      "signing in and out after the first state",
      [{ authResolved: true, loggedIn: false }, { authResolved: true, loggedIn: true }, { authResolved: true, loggedIn: false }],
      ['Signed in {}', 'Signed out {"reason":"manual"}'],
    ],
    ["the same state again is no change", [{ authResolved: true, loggedIn: true }, { authResolved: true, loggedIn: true }], []],
  ])("sign-in events: %s", (_name, states, expected) => {
    const store = signInState();
    const seen: string[] = [];
    const off = watchSignIns(store, (event: AnalyticsEventName, p) => seen.push(`${event} ${JSON.stringify(p)}`));
    for (const s of states) store.setState(s);
    off();
    expect(seen).toEqual(expected);
  });
});
