// The crash-report ingest's stand-in: the page's reporter posts envelopes to
// "/api/<project>/envelope/", the program's own reporter JSON events to "/api/<project>/store/".
// Each is kept with its project, the public key it named and its items, for tests to read at
// "/__dev/crash" (GET; DELETE forgets them).

import type * as http from "node:http";

export interface CrashItem {
  header: unknown;
  payload: unknown; // parsed JSON where it is JSON, else the text
}

export interface CrashReport {
  at: number;
  kind: "envelope" | "store";
  project: string;
  key: string | null;
  envelopeHeader: unknown;
  items: CrashItem[];
}

const PATH = /^\/api\/([0-9]+)\/(envelope|store)\/?$/;

function json(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

// Header line, then per item a header line and its payload (of the header's `length` when it
// gives one, else up to the next newline).
export function parseEnvelope(text: string): { header: unknown; items: CrashItem[] } {
  const bytes = Buffer.from(text, "utf8");
  let at = 0;
  const line = () => {
    const end = bytes.indexOf(0x0a, at);
    const out = bytes.subarray(at, end < 0 ? bytes.length : end).toString("utf8");
    at = end < 0 ? bytes.length : end + 1;
    return out;
  };
  const header = json(line());
  const items: CrashItem[] = [];
  while (at < bytes.length) {
    const headerText = line();
    if (headerText.trim() === "") continue;
    const itemHeader = json(headerText) as { length?: number } | string;
    let payload: string;
    if (typeof itemHeader === "object" && itemHeader !== null && typeof itemHeader.length === "number") {
      payload = bytes.subarray(at, at + itemHeader.length).toString("utf8");
      at += itemHeader.length;
      if (bytes[at] === 0x0a) at += 1;
    } else {
      payload = line();
    }
    items.push({ header: itemHeader, payload: json(payload) });
  }
  return { header, items };
}

function keyOf(req: http.IncomingMessage, query: URLSearchParams): string | null {
  const fromQuery = query.get("sentry_key");
  if (fromQuery) return fromQuery;
  const auth = [req.headers["x-sentry-auth"], req.headers["x-crash-auth"]].find((h) => typeof h === "string") as string | undefined;
  const match = auth?.match(/(?:sentry_key|crash_key)=([0-9a-f]+)/);
  return match?.[1] ?? null;
}

export class CrashIngest {
  readonly reports: CrashReport[] = [];

  isIngestPath(path: string): boolean {
    return PATH.test(path);
  }

  receive(req: http.IncomingMessage, path: string, query: URLSearchParams, text: string): { status: number; body: unknown } {
    const m = PATH.exec(path);
    if (!m || req.method !== "POST") return { status: 405, body: { error: "POST only" } };
    const kind = m[2] as "envelope" | "store";
    const report: CrashReport = { at: Date.now(), kind, project: m[1]!, key: keyOf(req, query), envelopeHeader: null, items: [] };
    if (kind === "envelope") {
      const parsed = parseEnvelope(text);
      report.envelopeHeader = parsed.header;
      report.items = parsed.items;
    } else {
      report.items = [{ header: { type: "event" }, payload: json(text) }];
    }
    this.reports.push(report);
    const header = report.envelopeHeader as { event_id?: string } | null;
    const payload = report.items[0]?.payload as { event_id?: string } | undefined;
    return { status: 200, body: { id: header?.event_id ?? payload?.event_id ?? null } };
  }

  clear(): void {
    this.reports.length = 0;
  }
}
