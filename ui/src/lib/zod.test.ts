// The page's zod never probes for eval: the probe alone is a violation of the page's policy.
import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => vi.restoreAllMocks());

describe("zod through lib/zod", () => {
  it("parses objects without ever calling new Function", async () => {
    const made = vi.spyOn(globalThis, "Function");
    const { z } = await import("./zod");
    const schema = z.object({ name: z.string().min(1), count: z.number() });
    expect(schema.parse({ name: "a", count: 2 })).toEqual({ name: "a", count: 2 });
    expect(schema.safeParse({ name: "", count: "x" }).success).toBe(false);
    expect(made).not.toHaveBeenCalled();
  });
});
