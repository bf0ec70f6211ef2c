import { describe, expect, it } from "vitest";
import * as N from "./notes";
import { createPanelNotes } from "./panelNotes";

describe("the panel's notes between saves", () => {
  it("hands on what the open editor holds at a stop, trimmed, and nothing of an editor since closed", () => {
    const p = createPanelNotes();
    let s = N.noNotes();
    s = p.next(s, (x) => N.addNote(x, 3, p.newKey()))!;
    p.draft(1, "  typed, not saved ");
    expect(p.atStop(s)).toEqual([{ type: "note", start: 3, text: "typed, not saved" }]);
    // The draft went with that stop.
    expect(p.atStop(s)).toEqual([]);

    p.draft(1, "half a thought");
    s = p.next(s, (x) => N.cancelNoteEdit(x, 1))!;
    s = p.next(s, (x) => N.addNote(x, 5, p.newKey()))!;
    expect(s.editingNoteKey).toBe(2);
    expect(p.atStop(s)).toEqual([]);
  });

  it("answers null for a step that changes nothing, and counts keys up", () => {
    const p = createPanelNotes();
    expect(p.next(N.noNotes(), (x) => N.deleteNote(x, 9))).toBeNull();
    expect([p.newKey(), p.newKey()]).toEqual([1, 2]);
  });
});
