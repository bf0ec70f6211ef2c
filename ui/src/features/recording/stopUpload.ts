// A finished recording the service made no meeting of: it is uploaded, and the notes taken during
// it go to the meeting the upload made (its title went with the upload).

import type { MeetingNote, MeetingScope } from "../../api/meetings";
import type { Finalised } from "./finalise";
import type { Provider } from "./providers";
import { meetingIdOf } from "./upload";

export interface StoppedRecording {
  path: string;
  orgName: string;
  projectName: string;
  provider: Provider;
  model: string | null;
  title: string | null;
  finalised: Promise<Finalised>;
  notes: MeetingNote[];
}

export interface StopUploadDeps {
  upload: (recording: StoppedRecording) => Promise<unknown>;
  writeNotes: (scope: MeetingScope, meetingId: string, notes: MeetingNote[]) => void;
  meetingsChanged: () => void;
  report: (error: unknown, stage: string) => void;
  // Notes that now have no meeting to go to.
  notesLost: () => void;
}

export function uploadStopped(deps: StopUploadDeps, recording: StoppedRecording): Promise<void> {
  const scope = { orgName: recording.orgName, projectName: recording.projectName };
  const { notes } = recording;
  return deps.upload(recording).then(
    (answer) => {
      const meetingId = meetingIdOf(answer);
      if (meetingId === null) {
        if (notes.length) {
          deps.report(new Error("The upload's answer names no meeting: the recording's notes were not saved"), "post-stop-notes");
          deps.notesLost();
        }
        return;
      }
      deps.meetingsChanged();
      if (notes.length) deps.writeNotes(scope, meetingId, notes);
    },
    (error) => {
      // The failure itself is not shown; notes that now have no meeting to go to are.
      deps.report(error, "post-stop-upload");
      if (notes.length) deps.notesLost();
    },
  );
}
