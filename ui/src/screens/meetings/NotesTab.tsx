import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Plus, Trash2, Pencil } from "lucide-react";
import { Badge, Button, EmptyState, IconButton, TextArea } from "../../components";
import type { TextKey } from "../../i18n";
import { notesToWrite, sameNotes, type EditableNote } from "./detail";
import type { MeetingNote, NoteType } from "./record";
import { timelineTime } from "./detail";
import "../../i18n/chunkTexts/meetings";

export const NOTE_LABELS: Record<NoteType, TextKey> = {
  note: "meetings.noteTypeNote",
  star: "meetings.noteTypeStar",
  good: "meetings.noteTypeGood",
  bad: "meetings.noteTypeBad",
};

// The notes as an editable list. A write sends the whole list, without a new note still being
// typed; a refetch that brings other notes rebuilds the list and ends the editing, one that brings
// the same keeps the note being typed. A refused write changes nothing of what the user made: the
// note being saved opens again with its text, a deleted note comes back.
export function NotesTab({ notes, write }: { notes: MeetingNote[]; write(change: () => MeetingNote[]): Promise<unknown> }) {
  const { t } = useTranslation();
  const counter = useRef(0);
  const keyed = (list: MeetingNote[]) => list.map((n) => ({ ...n, key: ++counter.current }));
  const [items, setItems] = useState<EditableNote[]>(() => keyed(notes));
  const [editing, setEditing] = useState<number | null>(null);
  const [draft, setDraft] = useState("");
  const shown = useRef(notes);
  useEffect(() => {
    if (sameNotes(shown.current, notes)) return;
    shown.current = notes;
    setItems(keyed(notes));
    setEditing(null);
  }, [notes]);

  const save = async (list: EditableNote[], open: number | null, undo: () => void) => {
    setItems(list);
    const written = notesToWrite(list.filter((n) => n.key !== open || n.text !== ""));
    try {
      await write(() => written);
    } catch {
      undo();
    }
  };
  const add = () => {
    const note: EditableNote = { key: ++counter.current, type: "note", start: 0, text: "" };
    setItems((list) => [...list, note]);
    setDraft("");
    setEditing(note.key);
  };
  const commit = (key: number) => {
    const text = draft.trim();
    if (!text) return;
    const before = items;
    setEditing(null);
    void save(items.map((n) => (n.key === key ? { ...n, text } : n)), null, () => {
      setItems(before);
      setEditing(key);
    });
  };
  const remove = (key: number) => {
    const before = items;
    void save(items.filter((x) => x.key !== key), editing, () => setItems(before));
  };
  const cancel = (key: number) => {
    setEditing(null);
    setItems((list) => list.filter((n) => n.key !== key || n.text !== ""));
  };

  const addButton = (
    <Button icon={<Plus />} onClick={add} disabled={editing !== null}>
      {t("meetings.addNote")}
    </Button>
  );
  if (items.length === 0 && editing === null) return <EmptyState title={t("meetings.noNotes")} action={addButton} />;
  return (
    <section className="meeting-notes" aria-label={t("meetings.tabNotes")}>
      <div className="meeting-toolbar">{addButton}</div>
      <ul className="meeting-note-list">
        {items.map((n) => (
          <li key={n.key} className="meeting-note" data-note-type={n.type}>
            <div className="meeting-note-head">
              <Badge tone={n.type === "good" ? "success" : n.type === "bad" ? "danger" : n.type === "star" ? "warning" : "neutral"}>{t(NOTE_LABELS[n.type])}</Badge>
              {n.start > 0 && <span className="meeting-muted">{timelineTime(n.start)}</span>}
              <span className="meeting-spacer" />
              {n.type === "note" && editing === null && (
                <IconButton
                  label={t("meetings.editNote")}
                  icon={<Pencil />}
                  size="sm"
                  onClick={() => {
                    setDraft(n.text);
                    setEditing(n.key);
                  }}
                />
              )}
              <IconButton label={t("meetings.deleteNote")} icon={<Trash2 />} size="sm" onClick={() => remove(n.key)} />
            </div>
            {editing === n.key ? (
              <div className="meeting-note-editor">
                <TextArea
                  aria-label={t("meetings.noteLabel")}
                  placeholder={t("meetings.notePlaceholder")}
                  value={draft}
                  autoFocus
                  onChange={(e) => setDraft(e.target.value)}
                />
                <div className="meeting-actions">
                  <Button variant="ghost" onClick={() => cancel(n.key)}>
                    {t("meetings.cancel")}
                  </Button>
                  <Button variant="primary" disabled={draft.trim() === ""} onClick={() => commit(n.key)}>
                    {t("meetings.save")}
                  </Button>
                </div>
              </div>
            ) : (
              n.text && <p className="meeting-note-text">{n.text}</p>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
