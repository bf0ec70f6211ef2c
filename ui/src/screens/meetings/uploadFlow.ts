// The upload dialog's work, apart from its view: read the chosen file through the shell (its size
// first), send it for transcription, and say what came of it.

import { modelOverride, type Provider } from "../../features/recording/providers";
import { meetingIdOf, uploadRecording } from "../../features/recording/upload";
import type { Facilities } from "../../shell";
import { formatBytes, MAX_UPLOAD_BYTES } from "./uploadRules";

export interface UploadJob {
  facilities: Pick<Facilities, "readFileRange" | "readFileBlob">;
  origin: string;
  token: string | null;
  orgName: string;
  projectName: string;
  provider: Provider;
  language: string;
  path: string;
  fileName: string;
  title: string | null;
  signal: AbortSignal;
  fetch?: typeof fetch;
  breadcrumb?: (message: string) => void;
}

export interface UploadResult {
  meetingId: string;
  utteranceCount: number;
  durationSeconds: number;
}

export const tooLargeMessage = () => `Maximum file size: ${formatBytes(MAX_UPLOAD_BYTES)}`;

export async function runUpload(job: UploadJob): Promise<UploadResult> {
  // A file over the limit is refused before any of it is read.
  const head = await job.facilities.readFileRange(job.path, 0, 1);
  if (head.size > MAX_UPLOAD_BYTES) throw new Error(tooLargeMessage());
  job.signal.throwIfAborted();
  const bytes = await job.facilities.readFileBlob(job.path, { signal: job.signal });
  const answer = await uploadRecording({
    origin: job.origin,
    token: job.token,
    orgName: job.orgName,
    projectName: job.projectName,
    provider: job.provider,
    model: modelOverride(job.provider),
    language: job.language,
    fileName: job.fileName,
    bytes,
    title: job.title,
    signal: job.signal,
    fetch: job.fetch,
    breadcrumb: job.breadcrumb,
  });
  const meetingId = meetingIdOf(answer);
  if (!meetingId) throw new Error("The upload made no meeting");
  const a = answer as { utterance_count?: unknown; duration_s?: unknown };
  return {
    meetingId,
    utteranceCount: typeof a.utterance_count === "number" ? a.utterance_count : 0,
    durationSeconds: typeof a.duration_s === "number" ? a.duration_s : 0,
  };
}
