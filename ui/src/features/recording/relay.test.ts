import { describe, expect, it } from "vitest";
import { createMockShellHost, createShell } from "../../shell";
import { relayMeetingEvents, relayMessage, type RelayedEvent } from "./relay";

describe("the meeting relay to the daemon", () => {
  it.each<[RelayedEvent, unknown, Record<string, unknown>]>([
    ["meeting-app-detected", { app: "Meet", bundle_id: "b.meet", pid: 7, url: "https://m/x" }, { type: "meeting:app-detected", app: "Meet", bundleId: "b.meet", pid: 7, url: "https://m/x" }],
    ["meeting-app-mic-engaged", { app: "Zoomish", bundle_id: "z", pid: 9, url: null }, { type: "meeting:app-mic-engaged", app: "Zoomish", bundleId: "z", pid: 9 }],
    ["meeting-app-ended", { app: "Meet", bundle_id: "b.meet", pid: 7 }, { type: "meeting:app-ended", app: "Meet", bundleId: "b.meet" }],
    ["audio-route-changed", { device_name: "Headset", is_virtual: false }, { type: "meeting:audio-route", deviceName: "Headset", isVirtual: false }],
  ])("%s becomes %o", (event, payload, message) => {
    expect(relayMessage(event, payload)).toEqual(message);
  });

  it("sends every native event while attached and nothing after", async () => {
    const host = createMockShellHost();
    const sent: Record<string, unknown>[] = [];
    const off = relayMeetingEvents(createShell(host.window("main")), (m) => sent.push(m) > 0);
    await new Promise((r) => setTimeout(r, 0));
    host.emitNative("audio-route-changed", { device_name: "Speakers", is_virtual: true });
    await new Promise((r) => setTimeout(r, 0));
    off();
    host.emitNative("meeting-app-ended", { app: "Meet", bundle_id: "b" });
    await new Promise((r) => setTimeout(r, 0));
    expect(sent).toEqual([{ type: "meeting:audio-route", deviceName: "Speakers", isVirtual: true }]);
  });
});
