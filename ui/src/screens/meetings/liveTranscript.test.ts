import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeSocket } from "../../test/fakeSocket";
import type { CloudSocketFactory } from "../../api/cloudSocket";
import { redactSecrets } from "../../lib/reporting/scrub";
import { MAX_ATTEMPTS, startLiveTranscript, transcriptionUrl, UNAVAILABLE, type LiveView } from "./liveTranscript";
import { readMeeting } from "./record";

const meeting = readMeeting({ id: "m1", status: "live", transcript: { participants: ["Ann"], utterances: [{ name: "Ann", start: 0, end: 1, words: "stored" }] } });

function harness(random = () => 0.5) {
  const sockets: FakeSocket[] = [];
  const open: CloudSocketFactory = (url) => {
    const s = new FakeSocket(url, Date.now());
    sockets.push(s);
    return s as unknown as ReturnType<CloudSocketFactory>;
  };
  const views: LiveView[] = [];
  const opened = vi.fn();
  const live = startLiveTranscript({ url: "ws://h/x", meeting: () => meeting, onChange: (v) => views.push(v), onOpen: opened, open, random });
  return { sockets, views, live, opened, last: () => views[views.length - 1]! };
}

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

describe("the transcription socket", () => {
  it("carries the token in its address, which reports never show", () => {
    const url = transcriptionUrl("wss://api.example/ignored", "acme co", "main", "m/1", "tok.en");
    expect(url).toBe("wss://api.example/v1/acme%20co/projects/main/meetings/m%2F1/transcription?access-token=tok.en");
    expect(redactSecrets(`failed ${url}`)).not.toContain("tok.en");
  });

  it("starts from the stored lines on open and applies messages, ignoring unparseable ones", () => {
    const h = harness();
    h.sockets[0]!.accept();
    expect(h.last()).toMatchObject({ connected: true, error: null, speakers: ["Ann"] });
    expect(h.last().lines.map((l) => l.text)).toEqual(["stored"]);
    expect(h.opened).toHaveBeenCalledTimes(1);
    h.sockets[0]!.receive("{not json");
    h.sockets[0]!.receive({ utterance: { words: "new", speaker: "Bo", start: 2 } });
    h.sockets[0]!.receive({ utterance: { words: "newer", speaker: "Bo", start: 2 }, update: true });
    h.sockets[0]!.receive({ nameMap: { Ann: "Annie" } });
    expect(h.last().lines.map((l) => [l.id, l.text, l.speaker])).toEqual([[0, "stored", "loop:0"], [1, "newer", "loop:1"]]);
    expect(h.last().labels).toEqual({ "loop:0": "Annie", "loop:1": "Bo" });
    h.live.stop();
  });

  it.each([
    ["lowest", 0, [750, 1500, 3000]],
    ["highest", 0.999999, [1250, 2500, 5000]],
  ])("waits within the jitter bounds (%s factor) and doubles", async (_n, r, waits) => {
    const h = harness(() => r);
    for (const wait of waits) {
      const before = h.sockets.length;
      h.sockets[before - 1]!.closeFromDaemon(1011);
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(h.sockets.length).toBe(before);
      await vi.advanceTimersByTimeAsync(1);
      expect(h.sockets.length).toBe(before + 1);
    }
    h.live.stop();
  });

  it("stops after two attempts once an upgrade was refused, and after eight otherwise", async () => {
    const refused = harness();
    for (let i = 0; i < 5; i++) {
      refused.sockets[refused.sockets.length - 1]!.refuse();
      await vi.advanceTimersByTimeAsync(60_000);
    }
    expect(refused.sockets.length).toBe(3);
    expect(refused.last().error).toBe(UNAVAILABLE);

    const dropped = harness();
    for (let i = 0; i < 12; i++) {
      dropped.sockets[dropped.sockets.length - 1]!.closeFromDaemon(1011);
      await vi.advanceTimersByTimeAsync(60_000);
    }
    expect(dropped.sockets.length).toBe(MAX_ATTEMPTS + 1);
    expect(dropped.last().error).toBe(UNAVAILABLE);
  });

  it("cancels a pending reconnect when stopped", async () => {
    const h = harness();
    h.sockets[0]!.closeFromDaemon(1011);
    h.live.stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(h.sockets.length).toBe(1);
  });
});
