import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Pencil, Plus, Trash2 } from "lucide-react";
import type { RecordingController } from "./controller";
import type { Note } from "./notes";
import { formatElapsed } from "./transcript";

function NoteEditor({ note, controller }: { note: Note; controller: RecordingController }) {
  const { t } = useTranslation();
  const [text, setText] = useState(note.text);
  return (
    <form
      className="note-editor"
      onSubmit={(e) => {
        e.preventDefault();
        controller.saveNote(note.localKey, text);
      }}
    >
      <textarea
        aria-label={t("recording.notePlaceholder")}
        placeholder={t("recording.notePlaceholder")}
        value={text}
        autoFocus
        onChange={(e) => {
          setText(e.currentTarget.value);
          controller.draftNote(note.localKey, e.currentTarget.value);
        }}
        onKeyDown={(e) => {
          if (e.key === "Escape") controller.cancelNoteEdit(note.localKey);
        }}
      />
      <div className="note-actions">
        <button type="submit" className="primary" disabled={text.trim() === ""}>
          {t("recording.saveNote")}
        </button>
        <button type="button" onClick={() => controller.cancelNoteEdit(note.localKey)}>
          {t("recording.cancelNote")}
        </button>
      </div>
    </form>
  );
}

// The notes beside the transcript: one note is edited at a time.
export function NotesPanel({ controller, notes, editingKey }: { controller: RecordingController; notes: Note[]; editingKey: number | null }) {
  const { t } = useTranslation();
  return (
    <section className="recording-notes" aria-label={t("recording.notes")} data-slot="recording-notes">
      <header className="recording-notes-header">
        <h3>{t("recording.notes")}</h3>
        <button type="button" onClick={() => controller.addNote()} disabled={editingKey !== null}>
          <Plus aria-hidden size={14} /> {t("recording.addNote")}
        </button>
      </header>
      {notes.length === 0 && <p className="recording-notes-empty">{t("recording.noNotes")}</p>}
      <ol className="recording-notes-list">
        {notes.map((note) => (
          <li key={note.localKey} className="recording-note" data-note-type={note.type} data-note-key={note.localKey}>
            <span className="recording-note-time">{formatElapsed(note.start)}</span>
            {editingKey === note.localKey ? (
              <NoteEditor note={note} controller={controller} />
            ) : (
              <>
                <p className="recording-note-text">{note.text}</p>
                <button type="button" aria-label={t("recording.editNote")} disabled={editingKey !== null} onClick={() => controller.editNote(note.localKey)}>
                  <Pencil aria-hidden size={12} />
                </button>
                <button type="button" aria-label={t("recording.deleteNote")} onClick={() => controller.deleteNote(note.localKey)}>
                  <Trash2 aria-hidden size={12} />
                </button>
              </>
            )}
          </li>
        ))}
      </ol>
    </section>
  );
}
