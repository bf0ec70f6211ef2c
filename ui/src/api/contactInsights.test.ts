import { describe, expect, it, vi } from "vitest";
import { overviewFigures, rankedItems, summaryText } from "./contactInsights";

describe("a contact's ranked events and pages", () => {
  it.each([
    ["a bare list", [{ eventName: "Demo requested", count: 4 }], [{ name: "Demo requested", count: 4 }]],
    ["a list inside _embedded", { _embedded: { pages: [{ url: "/pricing", views: "12" }] } }, [{ name: "/pricing", count: 12 }]],
    ["a list under events", { events: [{ name: "Invite sent", total: 2 }] }, [{ name: "Invite sent", count: 2 }]],
    ["an object of entries", { items: { a: { title: "Docs", occurrences: 1 } } }, [{ name: "Docs", count: 1 }]],
    ["a title under {value} and no count", [{ title: { value: "Security" } }], [{ name: "Security", count: null }]],
    ["bare texts", ["Pricing page viewed"], [{ name: "Pricing page viewed", count: null }]],
    ["nothing readable", { unexpected: true }, []],
    ["no answer", undefined, []],
  ])("%s", (_case, data, want) => expect(rankedItems(data)).toEqual(want));

  it("leaves out entries that are not objects or have no name, and says so", () => {
    const skipped = vi.fn();
    expect(rankedItems([7, null, { count: 3 }, { eventName: "Kept", count: 1 }], skipped)).toEqual([{ name: "Kept", count: 1 }]);
    expect(skipped).toHaveBeenCalledTimes(3);
  });
});

describe("a contact's event overview and summary", () => {
  it.each([
    [{ totalEvents: 12, sessions: 3, lastEventAt: "2 days ago", nested: { x: 1 }, blank: " " }, [
      { key: "totalEvents", value: "12" },
      { key: "sessions", value: "3" },
      { key: "lastEventAt", value: "2 days ago" },
    ]],
    [{ overview: { pageViews: 4 } }, [{ key: "pageViews", value: "4" }]],
    [[1, 2], []],
    [null, []],
  ])("figures of %j", (data, want) => expect(overviewFigures(data)).toEqual(want));

  it.each([
    [" Keen on pricing. ", "Keen on pricing."],
    [{ summary: "Asked for a demo" }, "Asked for a demo"],
    [{ data: { summary: "Nested" } }, "Nested"],
    [{ text: { value: "Through value" } }, "Through value"],
    [{}, ""],
    [undefined, ""],
  ])("summary of %j", (data, want) => expect(summaryText(data)).toBe(want));
});
