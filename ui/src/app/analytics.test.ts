import { describe, expect, it } from "vitest";
import { createAppStore } from "../stores/appStore";
import { AnalyticsEvent, createTelemetryQueue } from "../lib/reporting/analytics";
import { watchRecordings } from "../features/recording/recordingAnalytics";
import { startMainWindowAnalytics } from "./analytics";

type Sent = { type: string; event: string; properties: Record<string, unknown> };
const PAGE = AnalyticsEvent.PAGE_VIEWED;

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
