import { useEffect } from "react";
import { toast } from "sonner";
import { capture, classifyError, isRepeat, setReportedUser, toastText } from "../lib/reporting";
import { appStore } from "../stores/appStore";

export const GLOBAL_TOAST_MS = 8000;

// Uncaught errors and unhandled rejections: reported once per 2 s per signature, and in the main
// window shown as a toast.
export function GlobalErrorHandlers({ toasts }: { toasts: boolean }) {
  useEffect(() => {
    const handle = (raw: unknown, source: string) => {
      const classified = classifyError(raw, source);
      if (isRepeat(classified.signature)) return;
      capture(classified);
      if (toasts) toast.error(toastText(classified), { id: classified.signature, duration: GLOBAL_TOAST_MS });
    };
    const onError = (e: ErrorEvent) => handle(e.error ?? e.message, "global-error");
    const onRejection = (e: PromiseRejectionEvent) => handle(e.reason, "unhandled-rejection");
    window.addEventListener("error", onError);
    window.addEventListener("unhandledrejection", onRejection);
    return () => {
      window.removeEventListener("error", onError);
      window.removeEventListener("unhandledrejection", onRejection);
    };
  }, [toasts]);
  return null;
}

// The reported user follows the store's user record.
export function ReportedUserSync() {
  useEffect(() => {
    let last: string | null | undefined;
    const sync = () => {
      const email = appStore.getSnapshot().user?.email ?? null;
      if (email === last) return;
      last = email;
      setReportedUser(email ? { email } : null);
    };
    sync();
    return appStore.subscribe(sync);
  }, []);
  return null;
}
