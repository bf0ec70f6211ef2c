// A file the mock shell serves the way the native file facility does: base64 ranges with the
// file's size and a stamp that changes with its contents, and its refusals as texts.

import type { MockShellHost } from "../shell";

export class ServedFile {
  version = 1;
  reads = 0;
  // Runs before each read with the number of reads so far.
  beforeRead: (reads: number) => void = () => {};
  constructor(
    public path: string,
    public bytes: Uint8Array,
  ) {}
  replace(bytes: Uint8Array) {
    this.bytes = bytes;
    this.version += 1;
  }
  serve(host: MockShellHost) {
    host.handle("plugin:fs|read_file_range", (args) => {
      const { path, offset, length } = args as { path: string; offset: number; length: number };
      if (path !== this.path) throw `forbidden path: ${path}`;
      this.beforeRead(this.reads++);
      if (offset > this.bytes.length) {
        throw `failed to read ${path}: offset ${offset} is past the end of the file (${this.bytes.length} bytes)`;
      }
      return {
        data: Buffer.from(this.bytes.subarray(offset, offset + length)).toString("base64"),
        size: this.bytes.length,
        stamp: `${this.bytes.length}:${this.version}`,
      };
    });
    return this;
  }
}

// Bytes of every value, not repeating at any small period.
export function pattern(n: number): Uint8Array {
  const out = new Uint8Array(n);
  for (let i = 0; i < n; i++) out[i] = (i * 31 + (i >> 8)) % 256;
  return out;
}

// Whole-array equality without an element-by-element diff, which takes minutes on megabytes.
export const same = (a: Uint8Array, b: Uint8Array) => Buffer.from(a).equals(Buffer.from(b));
