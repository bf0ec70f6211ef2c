// What the stand-in received, one JSON line each, for tests to read. Tokens never reach it.
import * as fs from "node:fs";

export type Entry = Record<string, unknown>;

export function redact(message: unknown): unknown {
  if (Array.isArray(message)) return message.map(redact);
  if (message && typeof message === "object") {
    const out: Record<string, unknown> = {};
    for (const [k, v] of Object.entries(message)) out[k] = /token|jwt/i.test(k) ? "<redacted>" : redact(v);
    return out;
  }
  return message;
}

export class Recorder {
  constructor(private readonly file?: string) {}

  write(entry: Entry): void {
    if (!this.file) return;
    fs.appendFileSync(this.file, JSON.stringify(redact(entry)) + "\n", { mode: 0o600 });
  }
}
