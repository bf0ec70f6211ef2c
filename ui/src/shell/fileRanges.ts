// Reading a large file from the shell in ranges. The bridge carries JSON, so the shell answers
// each range base64-encoded with the file's size and a stamp that changes with its contents;
// the ranges are kept as they come and joined into one Blob, never into one big array.

export interface FileRange {
  bytes: Uint8Array;
  // The file's size and stamp when this range was read.
  size: number;
  stamp: string;
}

// The shell answers at most 8 MiB a range; 4 MiB keeps each answer's text (and the time the
// window's main thread spends on it) small.
export const DEFAULT_RANGE_BYTES = 4 * 1024 * 1024;
export const MAX_RANGE_BYTES = 8 * 1024 * 1024;

export class FileChangedWhileReading extends Error {
  constructor(path: string) {
    super(`The file changed while it was read: ${path}`);
    this.name = "FileChangedWhileReading";
  }
}

export function decodeBase64(text: string): Uint8Array {
  const fromBase64 = (Uint8Array as unknown as { fromBase64?: (s: string) => Uint8Array }).fromBase64;
  if (fromBase64) return fromBase64(text);
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

export interface ReadInRangesOptions {
  rangeBytes?: number;
  type?: string;
  signal?: AbortSignal;
}

// The whole file as a Blob. A file that grows, shrinks or is replaced between two ranges fails
// the read instead of giving a mixture of two versions.
export async function readInRanges(
  path: string,
  readRange: (offset: number, length: number) => Promise<FileRange>,
  options: ReadInRangesOptions = {},
): Promise<Blob> {
  const length = options.rangeBytes ?? DEFAULT_RANGE_BYTES;
  if (!Number.isInteger(length) || length < 1 || length > MAX_RANGE_BYTES) {
    throw new RangeError(`range length must be between 1 and ${MAX_RANGE_BYTES} bytes`);
  }
  const parts: Uint8Array[] = [];
  let offset = 0;
  let first: FileRange | undefined;
  for (;;) {
    options.signal?.throwIfAborted();
    const range = await readRange(offset, length);
    first ??= range;
    const expected = Math.min(length, first.size - offset);
    if (range.stamp !== first.stamp || range.size !== first.size || range.bytes.length !== expected) {
      throw new FileChangedWhileReading(path);
    }
    if (range.bytes.length > 0) parts.push(range.bytes);
    offset += range.bytes.length;
    if (offset >= first.size) break;
  }
  return new Blob(parts as BlobPart[], { type: options.type ?? "" });
}
