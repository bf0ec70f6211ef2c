// The page's one recording controller, wired to the shell, the store, the toasts and the cloud.

import { toast } from "sonner";
import { shell, type Shell } from "../../shell";
import { appStore } from "../../stores/appStore";
import { i18n } from "../../i18n";
import { addBreadcrumb, captureError } from "../../lib/reporting";
import { onPageReset } from "../../lib/pageReset";
import { pageQueryClient } from "../../api/pageQuery";
import { apiTokens } from "../../api/token";
import { readScope } from "../../api/scope";
import { API_ORIGIN, PLATFORM_WS_BASE_URL } from "../../api/origin";
import { createRecordingController, type RecordingController, type StoppedRecording } from "./controller";
import { fileNameOf, uploadRecording } from "./upload";
import { markMeetingsStale, renameMeeting, saveMeetingNotes } from "../../api/meetings";

// A recording of an hour is about 230 MB: it is read in ranges into a Blob, and only once the
// capture has said the file is complete.
export async function uploadAfterStop(
  r: StoppedRecording,
  using: { shell: Shell; fetch?: typeof fetch } = { shell: shell() },
): Promise<unknown> {
  await r.finalised;
  const bytes = await using.shell.facilities.readFileBlob(r.path);
  return uploadRecording({
    origin: API_ORIGIN,
    token: apiTokens.getApiToken(),
    orgName: r.orgName,
    projectName: r.projectName,
    provider: r.provider,
    model: r.model,
    title: r.title,
    channels: 2,
    fileName: fileNameOf(r.path),
    bytes,
    fetch: using.fetch,
    breadcrumb: (message) => addBreadcrumb("api", message, "error"),
  });
}

let current: RecordingController | undefined;
// Uploads that have not settled yet; a restart waits for them.
const uploads = new Set<Promise<unknown>>();
onPageReset(() => {
  current = undefined;
  uploads.clear();
});

function tracked(upload: Promise<unknown>): Promise<unknown> {
  uploads.add(upload);
  const done = () => void uploads.delete(upload);
  upload.then(done, done);
  return upload;
}

const recordingRuns = () => (current?.getSnapshot().hasSession ?? false) || appStore.getSnapshot().instantMeetingRecording;

// Null when no recording runs and no upload is pending; otherwise resolves once the recording has
// stopped and every upload it left has settled (succeeded or failed).
export function recordingSettled(): Promise<void> | null {
  if (!recordingRuns() && uploads.size === 0) return null;
  return new Promise<void>((resolve) => {
    let waiting = false;
    const check = () => {
      if (recordingRuns() || waiting) return;
      if (uploads.size > 0) {
        waiting = true;
        void Promise.allSettled([...uploads]).then(() => {
          waiting = false;
          check();
        });
        return;
      }
      stop();
      resolve();
    };
    const unsubscribe = appStore.subscribe(check);
    const unsubscribePanel = current?.subscribe(check);
    const stop = () => {
      unsubscribe();
      unsubscribePanel?.();
    };
    check();
  });
}

export function recordingController(): RecordingController {
  return (current ??= createRecordingController({
    shell: shell(),
    store: appStore,
    toast: { success: (m) => void toast.success(m), error: (m) => void toast.error(m), warning: (m) => void toast.warning(m) },
    t: (key, values) => i18n.t(key, values),
    scope: () => {
      const { orgName, projectName } = readScope(pageQueryClient);
      return { orgName: orgName || null, projectName: projectName || null };
    },
    wsOrigin: PLATFORM_WS_BASE_URL,
    report: (error, stage) => captureError(error, { source: "instant-meeting", stage }),
    breadcrumb: (category, message, level) => addBreadcrumb(category, message, level),
    upload: (recording) => tracked(uploadAfterStop(recording)),
    saveNotes: (scope, meetingId, notes) => saveMeetingNotes(pageQueryClient, scope, meetingId, notes),
    renameMeeting: (scope, meetingId, title) => renameMeeting(pageQueryClient, scope, meetingId, title),
    meetingsChanged: () => void markMeetingsStale(pageQueryClient),
  }));
}

// Opening the panel any way but the daemon's request forgets a meeting address it brought.
export function openInstantMeeting(meetingUrl: string | null = null): void {
  appStore.openInstantMeeting(meetingUrl);
}
