// The feedback form: the user's own report, with the daemon's recent log attached so the report
// says what the background service was doing.

import type { FeedbackPort } from "./client";
import { addBreadcrumb, feedbackPort } from "./reporter";
import { scrubText } from "./scrub";

export type { FeedbackForm, FeedbackFormOptions, FeedbackPort } from "./client";

export const LOG_TAIL_WAIT_MS = 2000;

const within = <T>(p: Promise<T>, ms: number, fallback: T): Promise<T> =>
  new Promise((resolve) => {
    const timer = setTimeout(() => resolve(fallback), ms);
    p.then(
      (v) => resolve(v),
      () => resolve(fallback),
    ).finally(() => clearTimeout(timer));
  });

// False when the form could not be shown (no reporter, or the client refused to make it).
export async function openFeedbackForm(
  requestLogTail: () => Promise<string>,
  options: { port?: FeedbackPort | null; root?: { classList: { contains(c: string): boolean } } } = {},
): Promise<boolean> {
  const p = options.port === undefined ? feedbackPort() : options.port;
  const log = await within(requestLogTail(), LOG_TAIL_WAIT_MS, "");
  if (!p) return false;
  // The log may hold what the daemon was told; credentials in it never leave the machine.
  if (log) p.addAttachment({ filename: "daemon.log", data: scrubText(log) });
  const root = options.root ?? document.documentElement;
  const drop = () => p.clearAttachments();
  try {
    const form = await p.createForm({
      colorScheme: root.classList.contains("light") ? "light" : "dark",
      onFormClose: drop,
      onSubmitSuccess(eventId) {
        drop();
        addBreadcrumb("feedback", `submitted successfully (eventId=${eventId})`, "info");
      },
      onSubmitError(error) {
        drop();
        addBreadcrumb("feedback", `submit failed: ${error.message}`, "error");
      },
    });
    form.appendToDom();
    form.open();
    return true;
  } catch {
    drop();
    return false;
  }
}
