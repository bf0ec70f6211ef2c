// Profile photos: POST /v1/people/{personId} as multipart form data with one "image" part. Photos
// run to several megabytes, more than any REST body, so the upload is read on its own; what was
// received (field, file name, type, size) is what the request record shows, and the latest photo
// is served from the content origin for the profile's `picture`.

import type http from "node:http";
import type { Json, World } from "./world.js";

export const MAX_PHOTO_BYTES = 16 << 20;

export interface PhotoPart {
  field: string;
  fileName: string | null;
  type: string | null;
  size: number;
}

export interface Photo {
  type: string;
  bytes: Buffer;
}

// Kept beside each account, by person id.
const photos = new WeakMap<World, Map<string, Photo>>();

export const isPhotoUpload = (method: string, path: string) => method === "POST" && /^\/v1\/people\/[^/]+$/.test(path);

async function readRaw(req: http.IncomingMessage, limit: number): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > limit) throw new Error("body too large");
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

function header(headers: string, name: string): string | null {
  const line = headers.split("\r\n").find((l) => l.toLowerCase().startsWith(`${name.toLowerCase()}:`));
  return line ? line.slice(name.length + 1).trim() : null;
}

const param = (value: string | null, name: string) => (value ? (new RegExp(`${name}="([^"]*)"`).exec(value)?.[1] ?? null) : null);

// The parts of a multipart body, each with its bytes.
export function multipartParts(body: Buffer, contentType: string | undefined): (PhotoPart & { bytes: Buffer })[] | null {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType ?? "");
  if (!boundary || !/^multipart\/form-data/i.test(contentType ?? "")) return null;
  const delimiter = Buffer.from(`--${boundary[1] ?? boundary[2]}`);
  const parts: (PhotoPart & { bytes: Buffer })[] = [];
  let at = body.indexOf(delimiter);
  while (at >= 0) {
    const start = at + delimiter.length;
    if (body.subarray(start, start + 2).toString() === "--") break;
    const next = body.indexOf(delimiter, start);
    if (next < 0) break;
    const part = body.subarray(start + 2, next - 2); // past "\r\n", before "\r\n--"
    const split = part.indexOf("\r\n\r\n");
    if (split >= 0) {
      const headers = part.subarray(0, split).toString("utf8");
      const disposition = header(headers, "Content-Disposition");
      const bytes = part.subarray(split + 4);
      parts.push({ field: param(disposition, "name") ?? "", fileName: param(disposition, "filename"), type: header(headers, "Content-Type"), size: bytes.length, bytes });
    }
    at = next;
  }
  return parts;
}

// The request's body as the record and the route see it: its parts without their bytes, which
// are kept aside for the route.
export async function readPhotoUpload(req: http.IncomingMessage): Promise<Json> {
  const raw = await readRaw(req, MAX_PHOTO_BYTES);
  const parts = multipartParts(raw, req.headers["content-type"]);
  if (!parts) return { invalid: "multipart form data expected" };
  const described = parts.map(({ bytes: _bytes, ...p }) => p);
  Object.defineProperty(described, "bytes", { value: parts.map((p) => p.bytes), enumerable: false });
  return { parts: described };
}

export function photoRoute(world: World, personId: string, body: unknown, origin: string): { status: number; body?: unknown } {
  if (personId !== String(world.me.personId)) return { status: 403, body: { error: { message: "You can only change your own photo" } } };
  const parts = (body as { parts?: (PhotoPart[] & { bytes?: Buffer[] }) } | null)?.parts;
  if (!parts) return { status: 400, body: { error: { message: "multipart form data expected" } } };
  const index = parts.findIndex((p) => p.field === "image");
  if (parts.length !== 1 || index < 0) return { status: 400, body: { error: { message: 'exactly one part named "image" expected' } } };
  const part = parts[index]!;
  if (!part.type?.startsWith("image/")) return { status: 415, body: { error: { message: "The photo must be an image" } } };
  if (part.size === 0) return { status: 400, body: { error: { message: "The photo is empty" } } };
  const byPerson = photos.get(world) ?? new Map<string, Photo>();
  photos.set(world, byPerson);
  byPerson.set(personId, { type: part.type, bytes: parts.bytes?.[index] ?? Buffer.alloc(0) });
  world.me.picture = `${origin}/content/photos/${encodeURIComponent(personId)}?v=${Date.now()}`;
  return { status: 200, body: { personId, picture: world.me.picture } };
}

// The photo behind a profile's `picture`, for any account that has one.
export function photoOf(worlds: Iterable<World>, personId: string): Photo | undefined {
  for (const world of worlds) {
    const photo = photos.get(world)?.get(personId);
    if (photo) return photo;
  }
  return undefined;
}
