// The batch transcription upload: a multipart form with the recording under "file" and an
// optional "title". The stand-in keeps what it received (a digest always, the file itself when
// told where) and answers with the meeting it made.

import { createHash } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import type * as http from "node:http";
import { join } from "node:path";
import { Readable } from "node:stream";

// Far above an hour of 16 kHz stereo (about 230 MB); the form is held in memory while read.
export const MAX_UPLOAD = 1 << 30;

export interface UploadRecord {
  id: number;
  at: number;
  user: string;
  org: string;
  project: string;
  query: Record<string, string[]>;
  // The query's names in the order they came.
  queryOrder: string[];
  authorization: string | null;
  contentType: string | null;
  file: { name: string; type: string; size: number; sha256: string; savedAs: string | null } | null;
  title: string | null;
  // Form members other than file and title.
  otherFields: string[];
  meetingId: string | null;
  status: number | null;
  // When the batch transcription completed the meeting (ms since the epoch).
  completedAt: number | null;
}

export function queryOf(params: URLSearchParams): { query: Record<string, string[]>; order: string[] } {
  const query: Record<string, string[]> = {};
  const order: string[] = [];
  for (const [k, v] of params) {
    (query[k] ??= []).push(v);
    order.push(k);
  }
  return { query, order };
}

// Reads the form into the record and answers with the file's bytes, or with an error text when
// the form cannot be read.
export async function readUpload(
  req: http.IncomingMessage,
  record: UploadRecord,
  saveDir: string | null,
): Promise<{ status: number; message: string } | { bytes: Buffer }> {
  const declared = Number(req.headers["content-length"] ?? 0);
  if (declared > MAX_UPLOAD) return { status: 413, message: "The upload is too large" };
  let form: FormData;
  try {
    const body = Readable.toWeb(req) as ReadableStream<Uint8Array>;
    const headers = new Headers();
    if (record.contentType) headers.set("content-type", record.contentType);
    form = await new Request("http://stand-in/", { method: "POST", headers, body, duplex: "half" } as RequestInit).formData();
  } catch (e) {
    return { status: 400, message: `The upload is not a multipart form: ${(e as Error).message}` };
  }
  for (const key of new Set(form.keys())) if (key !== "file" && key !== "title") record.otherFields.push(key);
  const title = form.get("title");
  record.title = typeof title === "string" ? title : null;
  const file = form.get("file");
  if (!(file instanceof Blob)) return { status: 400, message: "The form has no file" };
  const bytes = Buffer.from(await file.arrayBuffer());
  const name = file instanceof File ? file.name : "";
  let savedAs: string | null = null;
  if (saveDir) {
    mkdirSync(saveDir, { recursive: true });
    savedAs = join(saveDir, `${record.id}-${name.replace(/[^A-Za-z0-9._-]/g, "_") || "upload"}`);
    writeFileSync(savedAs, bytes);
  }
  record.file = { name, type: file.type, size: bytes.length, sha256: createHash("sha256").update(bytes).digest("hex"), savedAs };
  return { bytes };
}
