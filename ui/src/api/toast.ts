// How screens report a failure and show it: one report per error, and the server's own words in
// the toast when it sent any.

import { toast } from "sonner";
import { captureError } from "../lib/reporting";
import { isReported, markReported } from "./client";
import { userErrorText } from "./userErrorText";

export function reportAndToast(
  error: unknown,
  options: { source: string; toastMessage?: string; tags?: Record<string, string>; context?: Record<string, unknown> },
): void {
  if (!isReported(error)) {
    captureError(error, { source: options.source, ...options.tags }, options.context ?? {});
    markReported(error);
  }
  toast.error(userErrorText(error, options.toastMessage));
}
