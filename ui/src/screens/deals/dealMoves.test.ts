import { describe, expect, it } from "vitest";
import { dealMovesStep, withMoves, type DealMoveEvent, type DealMoves } from "./dealMoves";

const run = (events: DealMoveEvent[]): DealMoves => events.reduce<DealMoves>(dealMovesStep, new Map());
const sent = (stage: string): DealMoveEvent => ({ type: "sent", dealId: "d", stage });
const taken = (stage: string): DealMoveEvent => ({ type: "taken", dealId: "d", stage });
const refused: DealMoveEvent = { type: "refused", dealId: "d" };
const replaced: DealMoveEvent = { type: "listReplaced" };

describe("the board's deal moves", () => {
  // The deal is in "A" in the feeding list throughout.
  it.each<[string, DealMoveEvent[], string]>([
    ["a move on its way shows its stage", [sent("B")], "B"],
    ["a second move shows over the first, also once the first is taken", [sent("B"), sent("C"), taken("B")], "C"],
    ["both taken: the last", [sent("B"), sent("C"), taken("B"), taken("C")], "C"],
    ["the first taken, the second refused: the first's", [sent("B"), sent("C"), taken("B"), refused], "B"],
    ["the first refused, the second taken: the second's", [sent("B"), sent("C"), refused, taken("C")], "C"],
    ["a refused move alone: the list's", [sent("B"), refused], "A"],
    ["a taken move stays while the list is the old one", [sent("B"), taken("B")], "B"],
    ["a new list takes over once nothing is on its way", [sent("B"), taken("B"), replaced], "A"],
    ["a new list does not take over while a move is on its way", [sent("B"), replaced], "B"],
    ["an answer for a deal not moving changes nothing", [taken("B")], "A"],
  ])("%s", (_, events, stage) => {
    expect(withMoves([{ id: "d", stage: "A" }, { id: "e", stage: "A" }], run(events))).toEqual([
      { id: "d", stage },
      { id: "e", stage: "A" },
    ]);
  });
});
