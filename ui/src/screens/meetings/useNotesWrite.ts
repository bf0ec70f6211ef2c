// The writes of one meeting's notes. Each is a change to the notes, applied when its turn comes to
// the latest list (the cached meeting, which every accepted write updates at once), so that quick
// changes from the Notes and Transcript tabs all land.

import { useTranslation } from "react-i18next";
import { keys } from "../../api/keys";
import { notesWriteScope, putMeetingNotes } from "../../api/meetings";
import { useOrderedWrite } from "../../api/orderedWrite";
import { invalidateKey } from "../../api/query";
import { requireScope, type Scope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { attr, readNotes, type MeetingNote } from "./record";
import "../../i18n/chunkTexts/meetings";

export type NotesChange = (latest: MeetingNote[]) => MeetingNote[];

export function useNotesWrite(scope: Scope, meetingId: string): (change: NotesChange) => Promise<MeetingNote[]> {
  const { t } = useTranslation();
  const key = keys.meetings.detail(scope.orgName, scope.projectName, meetingId);
  const write = useOrderedWrite<NotesChange, MeetingNote[]>({
    scope: notesWriteScope(scope, meetingId),
    write: async (change, queries) => {
      const record = queries.getQueryData<Record<string, unknown>>(key);
      const next = change(readNotes(record ? attr(record, "notes") : undefined));
      await putMeetingNotes(requireScope(scope), meetingId, next);
      queries.setQueryData<Record<string, unknown>>(key, (old) => (old ? { ...old, notes: next } : old));
      await invalidateKey(queries, key);
      return next;
    },
    onError: (error) => reportAndToast(error, { source: "meetings.notes", toastMessage: t("meetings.saveFailed") }),
  });
  return write.mutateAsync;
}
