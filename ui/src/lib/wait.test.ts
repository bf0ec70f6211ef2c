import { afterEach, describe, expect, it, vi } from "vitest";
import { wait } from "./wait";

describe("a pause", () => {
  afterEach(() => vi.useRealTimers());

  it("ends after its time, and an abort ends it at once with the signal's reason and no timer left", async () => {
    vi.useFakeTimers();
    let done = false;
    void wait(1000).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);

    const controller = new AbortController();
    const aborted = wait(1000, controller.signal);
    controller.abort("closed");
    await expect(aborted).rejects.toBe("closed");
    expect(vi.getTimerCount()).toBe(0);
    await expect(wait(1000, controller.signal)).rejects.toBe("closed");
  });
});
