import { isObject } from "../isObject";

export type ErrorKind = "permission" | "websocket" | "ipc" | "validation" | "unknown";

export interface ClassifiedError {
  kind: ErrorKind;
  message: string;
  source: string;
  signature: string;
  raw: unknown;
}

const nonEmpty = (v: unknown): v is string => typeof v === "string" && v !== "";

function firstListedMessage(v: unknown): string | undefined {
  if (!isObject(v) || !Array.isArray(v.errors)) return undefined;
  const first: unknown = v.errors[0];
  return isObject(first) && nonEmpty(first.message) ? first.message : undefined;
}

export function errorMessage(raw: unknown, fallback = "Unknown error"): string {
  return messageOf(raw, fallback, new Set());
}

// `seen` holds the objects already asked: a cause that leads back to one of them says nothing new.
function messageOf(raw: unknown, fallback: string, seen: Set<object>): string {
  if (typeof raw === "string") return raw || fallback;
  if (raw instanceof Error) return firstListedMessage(raw.cause) ?? (raw.message || fallback);
  if (isObject(raw)) {
    if (seen.has(raw)) return fallback;
    seen.add(raw);
    const direct = firstListedMessage(raw) ?? (nonEmpty(raw.message) ? raw.message : undefined);
    if (direct) return direct;
    for (const member of ["error", "reason", "cause"]) {
      if (!(member in raw)) continue;
      const derived = messageOf(raw[member], fallback, seen);
      if (derived !== fallback) return derived;
    }
  }
  return fallback;
}

const BY_MESSAGE: [ErrorKind, string[]][] = [
  ["permission", ["permission", "not authorized", "screen recording", "access denied", "denied"]],
  ["websocket", ["websocket", "ws ", "connection refused", "socket", "failed to connect"]],
  ["ipc", ["invoke", "ipc", "corvane shell", "command", "plugin"]],
  ["validation", ["validation", "invalid", "required", "malformed", "parse"]],
];

function kindOf(raw: unknown, message: string): ErrorKind {
  if (isObject(raw) && typeof raw.kind === "string") {
    const k = raw.kind.toLowerCase();
    if (["permission", "auth", "screen"].some((s) => k.includes(s))) return "permission";
    if (["validation", "input"].some((s) => k.includes(s))) return "validation";
    if (["websocket", "socket"].some((s) => k.includes(s))) return "websocket";
    if (["ipc", "command"].some((s) => k.includes(s))) return "ipc";
  }
  if (raw instanceof Error && raw.name === "AbortError") return "ipc";
  const lower = message.toLowerCase();
  for (const [kind, needles] of BY_MESSAGE) if (needles.some((n) => lower.includes(n))) return kind;
  return "unknown";
}

export function classifyError(raw: unknown, source?: string, fallback?: string): ClassifiedError {
  const message = errorMessage(raw, fallback || "Unknown error");
  const kind = kindOf(raw, message);
  const src = source || (kind === "websocket" ? "websocket" : kind === "unknown" ? "global-error" : "unhandled-rejection");
  return { kind, message, source: src, signature: `${kind}:${src}:${message}`, raw };
}

// The toast's text: `message` after the kind's words, in the interface's language (`say` is
// the page's translation, given the key of the kind's template and the message). The caller
// chooses the message, as only it knows which errors carry words a person may not see (a cloud
// error's own message holds the request's address).
export type IssueKey = "status.issue.permission" | "status.issue.websocket" | "status.issue.ipc" | "status.issue.validation";
const ISSUE: Record<Exclude<ErrorKind, "unknown">, IssueKey> = {
  permission: "status.issue.permission",
  websocket: "status.issue.websocket",
  ipc: "status.issue.ipc",
  validation: "status.issue.validation",
};

export function toastText(error: ClassifiedError, say: (key: IssueKey, message: string) => string, message: string): string {
  return error.kind === "unknown" ? message : say(ISSUE[error.kind], message);
}
