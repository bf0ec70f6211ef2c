// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMessageBus, daemonChannel, type DaemonChannel } from "./bus";
import type { Outgoing } from "./messages";
import { SocketSendContext, useDaemonMessage } from "./SocketSendContext";

function channel(open = true): { ch: DaemonChannel; sent: Outgoing[]; deliver(m: { type: string; [k: string]: unknown }): void; state: { open: boolean } } {
  const bus = createMessageBus();
  const sent: Outgoing[] = [];
  const state = { open };
  const ch = daemonChannel((m) => state.open && sent.push(m) > 0, bus.on);
  return { ch, sent, state, deliver: (m) => bus.emit(m) };
}

describe("a request over the daemon socket", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("resolves with the next reply of its type, for every request waiting", async () => {
    const { ch, sent, deliver } = channel();
    const a = ch.request("app:get-log-tail", "app:log-tail", 2000);
    const b = ch.request({ type: "app:get-log-tail" }, "app:log-tail", 2000);
    deliver({ type: "status", state: "ok" });
    deliver({ type: "app:log-tail", log: "line 1" });
    await expect(a).resolves.toEqual({ type: "app:log-tail", log: "line 1" });
    await expect(b).resolves.toEqual({ type: "app:log-tail", log: "line 1" });
    expect(sent).toEqual([{ type: "app:get-log-tail" }, { type: "app:get-log-tail" }]);
  });

  it("gives null after the time-out, and a late reply changes nothing", async () => {
    const { ch, deliver } = channel();
    const waiting = ch.request("app:get-log-tail", "app:log-tail", 2000);
    await vi.advanceTimersByTimeAsync(1999);
    let settled = false;
    void waiting.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await expect(waiting).resolves.toBeNull();
    deliver({ type: "app:log-tail", log: "late" });
    const next = ch.request("app:get-log-tail", "app:log-tail", 2000);
    deliver({ type: "app:log-tail", log: "fresh" });
    await expect(next).resolves.toMatchObject({ log: "fresh" });
  });

  it("gives null at once when the socket is closed, and leaves no listener behind", async () => {
    const { ch, state, deliver } = channel(false);
    await expect(ch.request("app:get-log-tail", "app:log-tail", 2000)).resolves.toBeNull();
    state.open = true;
    const seen: unknown[] = [];
    ch.on("app:log-tail", (m) => seen.push(m.log));
    deliver({ type: "app:log-tail", log: "x" });
    expect(seen).toEqual(["x"]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("types what is sent by the catalogue", () => {
    const { ch } = channel();
    // @ts-expect-error: "auth:otp-verify" carries the e-mail and the code
    ch.send({ type: "auth:otp-verify", code: "123456" });
    // @ts-expect-error: no such message
    ch.send({ type: "auth:please" });
    expect(ch.send({ type: "auth:otp-verify", email: "a@b.c", code: "123456" })).toBe(true);
  });
});

describe("useDaemonMessage", () => {
  it("hands each message of its type to the latest handler while mounted", () => {
    const { ch, deliver } = channel();
    const seen: string[] = [];
    function Probe({ tag }: { tag: string }) {
      useDaemonMessage("status", (m) => seen.push(`${tag}:${m.state}`));
      return null;
    }
    const view = render(
      <SocketSendContext.Provider value={ch}>
        <Probe tag="a" />
      </SocketSendContext.Provider>,
    );
    act(() => deliver({ type: "status", state: "ok" }));
    view.rerender(
      <SocketSendContext.Provider value={ch}>
        <Probe tag="b" />
      </SocketSendContext.Provider>,
    );
    act(() => deliver({ type: "audio:level", rms: 1 }));
    act(() => deliver({ type: "status", state: "degraded" }));
    view.unmount();
    act(() => deliver({ type: "status", state: "offline" }));
    expect(seen).toEqual(["a:ok", "b:degraded"]);
  });
});
