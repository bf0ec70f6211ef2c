import { describe, expect, it, vi } from "vitest";
import { createMockShellHost, createShell } from ".";
import { on, send } from "./events";

const settle = () => new Promise((done) => setTimeout(done, 0));

describe("events between windows", () => {
  it("reach a window that listens only after they were sent, in order", async () => {
    const host = createMockShellHost();
    const main = createShell(host.window("main"));
    const pill = createShell(host.window("pill"));
    await send(main, "pill:recording-state", { recording: true, startedAt: 1 });
    await send(main, "pill:recording-state", { recording: false, startedAt: null });

    const seen = vi.fn();
    on(pill, "pill:recording-state", seen);
    await settle();
    expect(seen.mock.calls.map(([p]) => p.recording)).toEqual([true, false]);
  });

  it("reach only the listener still wanted when the first one stops before its listen has answered", async () => {
    // React's development checks mount, unmount and mount an effect at once: the first listener
    // is stopped before the shell has answered it, and what the shell held arrives meanwhile.
    const host = createMockShellHost();
    const main = createShell(host.window("main"));
    const pill = createShell(host.window("pill"));
    await send(main, "hud:visibility-changed", { visible: true });

    const stale = vi.fn();
    const live = vi.fn();
    const stop = on(pill, "hud:visibility-changed", stale);
    stop();
    on(pill, "hud:visibility-changed", live);
    await settle();
    await send(main, "hud:visibility-changed", { visible: false });
    await settle();

    expect(stale).not.toHaveBeenCalled();
    expect(live.mock.calls).toEqual([[{ visible: true }], [{ visible: false }]]);
  });
});
