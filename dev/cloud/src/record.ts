import { appendFileSync } from "node:fs";

// Every request the stand-in saw, for tests to read back (and to a file when one is named).
export interface Seen {
  at: number;
  method: string;
  path: string;
  query: string;
  authorization: string | null;
  user: string | null;
  body: unknown;
  status: number | null;
}

export class Recorder {
  readonly seen: Seen[] = [];
  constructor(private readonly file: string | null) {}

  write(entry: Seen): void {
    this.seen.push(entry);
    if (this.seen.length > 10_000) this.seen.shift();
    if (this.file) appendFileSync(this.file, JSON.stringify(entry) + "\n");
  }

  clear(user?: string): void {
    if (!user) this.seen.length = 0;
    else for (let i = this.seen.length - 1; i >= 0; i--) if (this.seen[i]!.user === user) this.seen.splice(i, 1);
  }
}
