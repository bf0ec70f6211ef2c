// What the store carries of the panel, for the other windows and the shell: each change of the
// transcript, the speaker labels, the pause, the clock, the meeting and the notes.

import type { AppStore } from "../../stores/appStore";
import type { SessionView } from "./audioEvents";
import type { NotesState } from "./notes";

export type MirroredPanel = Pick<SessionView, "transcript" | "isPaused" | "meetingId"> &
  Pick<NotesState, "notes"> & { speakerLabels: Record<string, string>; elapsed: number };

// The store's patch for a change of the panel (the transcript goes apart: the store coalesces it
// per frame). A meeting id is only ever set here; the stop clears it.
export function mirrorPatch(before: MirroredPanel, after: MirroredPanel): Record<string, unknown> {
  const patch: Record<string, unknown> = {};
  if (before.speakerLabels !== after.speakerLabels) patch.instantMeetingSpeakerLabels = after.speakerLabels;
  if (before.isPaused !== after.isPaused) patch.instantMeetingPaused = after.isPaused;
  if (before.elapsed !== after.elapsed) patch.instantMeetingElapsed = after.elapsed;
  if (before.meetingId !== after.meetingId && after.meetingId !== null) patch.instantMeetingId = after.meetingId;
  if (before.notes !== after.notes) patch.instantMeetingNotes = after.notes;
  return patch;
}

export function mirrorToStore(store: AppStore, before: MirroredPanel, after: MirroredPanel): void {
  if (before.transcript.lines !== after.transcript.lines) store.setInstantMeetingTranscript(after.transcript.lines);
  const patch = mirrorPatch(before, after);
  if (Object.keys(patch).length) store.update("recording", patch);
}
