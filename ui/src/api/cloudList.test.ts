import { describe, expect, it } from "vitest";
import { cloudList, cloudRecords, cloudTotal } from "./cloudList";

describe("a cloud list answer", () => {
  it.each([
    ["a bare list", [1, 2], [], [1, 2]],
    ["the first list inside _embedded", { _embedded: { page: { n: 1 }, meetings: [1], other: [2] }, total: 1 }, [], [1]],
    ["a family's own member before _embedded", { meetings: [1], _embedded: { meetings: [2] } }, ["meetings"], [1]],
    ["records by id under a member", { meetings: { a: 1, b: 2 } }, ["meetings"], [1, 2]],
    ["the members in the order given", { items: [2], data: [1] }, ["data", "items"], [1]],
    ["an unknown member", { rows: [1] }, ["meetings"], []],
    ["_embedded without a list", { _embedded: { count: 3 } }, [], []],
    ["_embedded that is a list", { _embedded: [1] }, [], []],
    ["null", null, ["meetings"], []],
    ["text", "meetings", ["meetings"], []],
  ])("reads %s", (_, data, names, want) => expect(cloudList(data, names)).toEqual(want));

  it("keeps only records, and reads a total that is a positive number", () => {
    expect(cloudRecords({ _embedded: { x: [{ id: 1 }, null, "a", [3], { id: 2 }] } })).toEqual([{ id: 1 }, { id: 2 }]);
    expect([cloudTotal({ total: 7 }), cloudTotal({ totalCount: "3" }), cloudTotal({ total: "many" }), cloudTotal({ total: -1 }), cloudTotal([1])]).toEqual([7, 3, 0, 0, 0]);
  });
});
