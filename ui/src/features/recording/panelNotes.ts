// The panel's notes while the page runs: the keys, what the open editor holds but has not saved,
// and the list a stop hands on. Every change of the list goes to the meeting once there is one.

import type { MeetingNote } from "../../api/meetings";
import * as N from "./notes";

export interface PanelNotes {
  // The next state for a user's step, or null when it changes nothing.
  next(current: N.NotesState, step: (s: N.NotesState) => N.NotesState): N.NotesState | null;
  newKey(): number;
  draft(key: number, text: string): void;
  // The meeting's list at a stop: the open editor's text counts as saved. Forgets the draft.
  atStop(current: N.NotesState): MeetingNote[];
}

export function createPanelNotes(): PanelNotes {
  let key = 0;
  let draft: { key: number; text: string } | null = null;
  return {
    next(current, step) {
      const after = step(current);
      if (after.notes === current.notes && after.editingNoteKey === current.editingNoteKey) return null;
      // The editor closed or moved: what it held is gone with it.
      if (after.editingNoteKey !== current.editingNoteKey) draft = null;
      return after;
    },
    newKey: () => ++key,
    draft(k, text) {
      draft = { key: k, text };
    },
    atStop(current) {
      const open = draft && draft.key === current.editingNoteKey ? draft : null;
      draft = null;
      return N.meetingNotes(open ? N.saveNote(current, open.key, open.text).notes : current.notes);
    },
  };
}
