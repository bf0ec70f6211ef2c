// The batch transcription upload of a finished recording.

import type { Provider } from "./providers";

const CONTENT_TYPES: Record<string, string> = {
  mp4: "video/mp4",
  mov: "video/quicktime",
  webm: "video/webm",
  mkv: "video/x-matroska",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  m4a: "audio/mp4",
  ogg: "audio/ogg",
  flac: "audio/flac",
};

export function contentTypeOf(fileName: string): string {
  const dot = fileName.lastIndexOf(".");
  if (dot < 0) return "application/octet-stream";
  return CONTENT_TYPES[fileName.slice(dot + 1).toLowerCase()] ?? "application/octet-stream";
}

// The last component of a path (either slash), without any "?" part.
export function fileNameOf(path: string): string {
  const name = path.split("?")[0]!.split(/[\\/]/).pop() ?? "";
  return name === "" ? "meeting.wav" : name;
}

export interface UploadQuery {
  provider: Provider;
  model?: string | null;
  language?: string | null;
  channels?: number | null;
  keyterms?: string[];
}

export function uploadQuery(q: UploadQuery): URLSearchParams {
  const out = new URLSearchParams();
  out.append("provider", q.provider);
  if (q.model) out.append("model", q.model);
  if (q.language === "multi" && q.provider !== "deepgram") out.append("detect_language", "true");
  else if (q.language) out.append("language", q.language);
  if (q.channels != null) out.append("channels", String(q.channels));
  if (q.provider === "deepgram") {
    out.append("multichannel", "true");
    out.append("diarize_model", "latest");
    for (const name of ["utterances", "punctuate", "smart_format", "numerals", "paragraphs"]) out.append(name, "true");
  }
  for (const term of q.keyterms ?? []) if (term.trim() !== "") out.append("keyterm", term.trim());
  return out;
}

export function uploadUrl(origin: string, orgName: string, projectName: string, query: URLSearchParams): string {
  const e = encodeURIComponent;
  return `${new URL(origin).origin}/v1/${e(orgName)}/projects/${e(projectName)}/stt/transcribe?${query}`;
}

export const UPLOAD_TIMEOUT_MS = 300_000;

export interface UploadRequest extends UploadQuery {
  origin: string;
  token: string | null;
  orgName: string;
  projectName: string;
  fileName: string;
  bytes: Blob;
  title?: string | null;
  signal?: AbortSignal;
  fetch?: typeof fetch;
  breadcrumb?: (message: string) => void;
}

// The meeting the service made of the upload.
export async function uploadRecording(r: UploadRequest): Promise<unknown> {
  if (!r.token) throw new Error("Not authenticated");
  const form = new FormData();
  form.append("file", new File([r.bytes], r.fileName, { type: contentTypeOf(r.fileName) }));
  if (r.title) form.append("title", r.title);
  const url = uploadUrl(r.origin, r.orgName, r.projectName, uploadQuery(r));
  const signals = [AbortSignal.timeout(UPLOAD_TIMEOUT_MS), ...(r.signal ? [r.signal] : [])];
  // The bearer goes only to the configured cloud origin: the address is built from it alone.
  const reply = await (r.fetch ?? fetch)(url, {
    method: "POST",
    body: form,
    headers: { Authorization: `Bearer ${r.token}` },
    signal: AbortSignal.any(signals),
  });
  if (!reply.ok) {
    let message = `HTTP ${reply.status}`;
    try {
      const body = (await reply.json()) as { error?: { message?: unknown } };
      if (typeof body?.error?.message === "string") message = body.error.message;
    } catch {
      // An answer without a JSON error keeps the status text.
    }
    r.breadcrumb?.(`upload-audio HTTP ${reply.status}: ${message}`);
    throw new Error(message);
  }
  return reply.json();
}

// The meeting an upload made: its answer holds `meeting_id`.
export function meetingIdOf(answer: unknown): string | null {
  if (answer === null || typeof answer !== "object") return null;
  const id = (answer as { meeting_id?: unknown }).meeting_id;
  if (typeof id === "string" && id !== "") return id;
  return typeof id === "number" && Number.isFinite(id) ? String(id) : null;
}
