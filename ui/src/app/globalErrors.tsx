import { useEffect } from "react";
import { toast } from "sonner";
import { ApiError } from "../api/error";
import { userErrorText } from "../api/userErrorText";
import { i18n } from "../i18n";
import { capture, classifyError, isRepeat, setReportedUser, toastText } from "../lib/reporting";
import { appStore } from "../stores/appStore";

export const GLOBAL_TOAST_MS = 8000;

const say = (key: Parameters<Parameters<typeof toastText>[1]>[0], message: string) => i18n.t(key, { message });

// A cloud failure nobody caught shows the server's words or the common text, never the client's
// own message with the request's address.
const shownText = (classified: ReturnType<typeof classifyError>) =>
  toastText(classified, say, classified.raw instanceof ApiError ? userErrorText(classified.raw) : classified.message);

// Uncaught errors and unhandled rejections: reported once per 2 s per signature, and in the main
// window shown as a toast.
export function GlobalErrorHandlers({ toasts }: { toasts: boolean }) {
  useEffect(() => {
    const handle = (raw: unknown, source: string) => {
      const classified = classifyError(raw, source);
      if (isRepeat(classified.signature)) return;
      capture(classified);
      if (toasts) toast.error(shownText(classified), { id: classified.signature, duration: GLOBAL_TOAST_MS });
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
