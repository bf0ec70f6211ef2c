// The page's one way to the crash-report service. Without an endpoint the reporter stays off and
// every send does nothing; classification still works for toasts.

import { afterFirstFrame } from "./afterFirstFrame";
import type { Breadcrumb, FeedbackPort, Level, ReportClient, ReporterSettings } from "./client";
import { classifyError, type ClassifiedError } from "./classify";
import { redactSecrets, scrub } from "./scrub";

export type { Breadcrumb, Level, ReportClient, ReporterSettings } from "./client";

const DEDUPE_MS = 2000;
const PENDING_LIMIT = 100;

let client: ReportClient | undefined;
let enabled = false;
let pending: ((c: ReportClient) => void)[] = [];
let last: { signature: string; at: number } | undefined;
// The page's window role, on every event it sends.
let windowTag: string | undefined;

function send(action: (c: ReportClient) => void): void {
  if (!enabled) return;
  if (client) {
    try {
      action(client);
    } catch {
      // Reporting must never take the page down with it.
    }
    return;
  }
  if (pending.length < PENDING_LIMIT) pending.push(action);
}

// The client is the largest script a page fetches at start, so it is loaded once the first frame is
// on screen; what is reported before then waits in the queue.
const loadClient = async (s: ReporterSettings): Promise<ReportClient> => {
  await afterFirstFrame();
  return (await import("./sentryClient")).createClient(s);
};

export async function startReporter(
  settings: ReporterSettings,
  load: (s: ReporterSettings) => Promise<ReportClient> = loadClient,
): Promise<boolean> {
  if (!settings.endpoint || enabled) return enabled;
  enabled = true;
  try {
    client = await load(settings);
  } catch {
    enabled = false;
    pending = [];
    return false;
  }
  const queued = pending;
  pending = [];
  for (const action of queued) send(action);
  return true;
}

// True when this signature was already seen within the de-duplication window; records it otherwise.
export function isRepeat(signature: string, now = Date.now()): boolean {
  if (last && last.signature === signature && now - last.at < DEDUPE_MS) return true;
  last = { signature, at: now };
  return false;
}

export function forgetLastSignature(): void {
  last = undefined;
  windowTag = undefined;
}

export function reportError(error: unknown, source?: string, fallback?: string): ClassifiedError {
  const classified = classifyError(error, source, fallback);
  if (!isRepeat(classified.signature)) capture(classified);
  return classified;
}

export function capture(classified: ClassifiedError): void {
  captureError(classified.raw, { source: classified.source, kind: classified.kind }, { message: classified.message });
}

export function captureError(error: unknown, tags: Record<string, string> = {}, extra: Record<string, unknown> = {}): void {
  const safe = scrub(extra);
  const safeTags = scrub(windowTag ? { window: windowTag, ...tags } : tags);
  send((c) => c.captureException(error, { tags: safeTags, extra: safe }));
}

export function addBreadcrumb(category: string, message: string, level: Level = "info", data?: Record<string, unknown>): void {
  const crumb: Breadcrumb = { category, message: redactSecrets(message), level, ...(data ? { data: scrub(data) } : {}) };
  send((c) => c.addBreadcrumb(crumb));
}

// Tags every event of the page with its window role ("main", "hud", ...).
export function setReportedWindow(role: string): void {
  windowTag = role;
  send((c) => c.setTag("window", role));
}

export function setReportedUser(user: { email?: string | null } | null | undefined): void {
  const value = user?.email ? { email: user.email } : null;
  send((c) => c.setUser(value));
}

// The loaded client's feedback form; none while the reporter is off or still loading.
export const feedbackPort = (): FeedbackPort | null => client?.feedback ?? null;

// For tests: back to a page that never started the reporter.
export function resetReporter(): void {
  client = undefined;
  enabled = false;
  pending = [];
  last = undefined;
  windowTag = undefined;
}
