// How screens report a failure and tell the person of it: one report per error, and the text the
// person reads by the one rule (the server's own words when it sent any, else the screen's text),
// in a toast or in the screen's own place for it.

import { toast } from "sonner";
import { captureError } from "../lib/reporting";
import { isReported, markReported } from "./client";
import { userErrorText } from "./userErrorText";

export interface FailureReport {
  source: string;
  // The screen's own text for the failure; without one, the common "Something went wrong".
  toastMessage?: string;
  tags?: Record<string, string>;
  context?: Record<string, unknown>;
}

// Reports the failure (once, however many places see it) and gives the text to show.
export function reportFailure(error: unknown, options: FailureReport): string {
  if (!isReported(error)) {
    captureError(error, { source: options.source, ...options.tags }, options.context ?? {});
    markReported(error);
  }
  return userErrorText(error, options.toastMessage);
}

export function reportAndToast(error: unknown, options: FailureReport): void {
  toast.error(reportFailure(error, options));
}
