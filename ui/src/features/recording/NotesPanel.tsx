import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Pencil, Plus, Trash2 } from "lucide-react";
import type { RecordingController } from "./controller";
import type { Note } from "./notes";
import { formatElapsed } from "./transcript";
import { Button } from "../../components/Button";
import { IconButton } from "../../components/IconButton";
import { TextArea } from "../../components/TextArea";
import "../../i18n/chunkTexts/recording";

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
      <TextArea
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
        <Button variant="ghost" size="sm" onClick={() => controller.cancelNoteEdit(note.localKey)}>
          {t("recording.cancelNote")}
        </Button>
        <Button type="submit" variant="primary" size="sm" disabled={text.trim() === ""}>
          {t("recording.saveNote")}
        </Button>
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
        <Button size="sm" icon={<Plus />} onClick={() => controller.addNote()} disabled={editingKey !== null}>
          {t("recording.addNote")}
        </Button>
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
                <IconButton
                  size="sm"
                  label={t("recording.editNote")}
                  icon={<Pencil />}
                  disabled={editingKey !== null}
                  onClick={() => controller.editNote(note.localKey)}
                />
                <IconButton size="sm" label={t("recording.deleteNote")} icon={<Trash2 />} onClick={() => controller.deleteNote(note.localKey)} />
              </>
            )}
          </li>
        ))}
      </ol>
    </section>
  );
}
