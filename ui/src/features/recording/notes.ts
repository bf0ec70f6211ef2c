// The recording panel's notes as pure steps over the list and the one note being edited.

import type { MeetingNote } from "../../api/meetings";

export type NoteType = MeetingNote["type"];

export interface Note {
  type: NoteType;
  text: string;
  // Seconds into the recording.
  start: number;
  // Counts up within the page; the list's key.
  localKey: number;
}

export interface NotesState {
  notes: Note[];
  editingNoteKey: number | null;
}

export const noNotes = (): NotesState => ({ notes: [], editingNoteKey: null });

// One note is edited at a time: adding is refused while another is open.
export function addNote(s: NotesState, start: number, localKey: number): NotesState {
  if (s.editingNoteKey !== null) return s;
  return { notes: [...s.notes, { type: "note", text: "", start, localKey }], editingNoteKey: localKey };
}

export function editNote(s: NotesState, key: number): NotesState {
  if (s.editingNoteKey !== null || !s.notes.some((n) => n.localKey === key)) return s;
  return { ...s, editingNoteKey: key };
}

// Saving blank text is cancelling.
export function saveNote(s: NotesState, key: number, text: string): NotesState {
  const trimmed = text.trim();
  if (trimmed === "") return cancelNoteEdit(s, key);
  return {
    notes: s.notes.map((n) => (n.localKey === key ? { ...n, text: trimmed } : n)),
    editingNoteKey: s.editingNoteKey === key ? null : s.editingNoteKey,
  };
}

// A note that never got any text goes with its editor.
export function cancelNoteEdit(s: NotesState, key: number): NotesState {
  const note = s.notes.find((n) => n.localKey === key);
  if (!note) return s;
  const editingNoteKey = s.editingNoteKey === key ? null : s.editingNoteKey;
  return note.text === "" ? { notes: s.notes.filter((n) => n !== note), editingNoteKey } : { ...s, editingNoteKey };
}

export function deleteNote(s: NotesState, key: number): NotesState {
  if (!s.notes.some((n) => n.localKey === key)) return s;
  return { notes: s.notes.filter((n) => n.localKey !== key), editingNoteKey: s.editingNoteKey === key ? null : s.editingNoteKey };
}

// What the meeting keeps: a note still without text is a draft, not part of it yet.
export const meetingNotes = (notes: Note[]): MeetingNote[] =>
  notes.filter((n) => n.text !== "").map(({ type, start, text }) => ({ type, start, text }));
