import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router";
import { toast } from "sonner";
import { appStore, useAppStore, useAppStoreShallow } from "../stores/appStore";
import { frameStore } from "../stores/frameStore";
import type { AppState, StatusState } from "../stores/appState";

export const STATUS_TOAST_MS = 5000;
export const OFFLINE_GRACE_MS = 2500;

const KIND: Record<StatusState, "info" | "warning" | "error"> = { ok: "info", warning: "warning", degraded: "warning", offline: "error" };

const selectAuthError = (s: AppState) => ({ id: s.authErrorId, text: s.authError });
const selectStatus = (s: AppState) => s.statusMessage;
const selectOffline = (s: AppState) => s.authResolved && !s.connected && !s.loggedIn;

// The daemon's status and sign-in problems as toasts in the main window.
export function StatusToasts() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const authError = useAppStoreShallow(selectAuthError);
  const statusMessage = useAppStore(selectStatus);
  const offline = useAppStore(selectOffline);

  // Every error the daemon reports shows, the same text again too; its fixed id makes the new toast
  // take the place of one still on screen.
  useEffect(() => {
    if (authError.text) toast.error(authError.text, { id: "toast-auth-error", duration: STATUS_TOAST_MS });
  }, [authError.id, authError.text]);

  // A path change alone does not show the same message again: the path is read, not watched.
  const path = useRef(pathname);
  useEffect(() => {
    path.current = pathname;
  }, [pathname]);
  useEffect(() => {
    const s = appStore.getSnapshot();
    if (!statusMessage || !s.statusToast || path.current.startsWith("/onboarding")) return;
    toast[KIND[s.statusState] ?? "info"](statusMessage, {
      duration: STATUS_TOAST_MS,
      onDismiss: () => frameStore.setState({ statusMessage: null }),
    });
  }, [statusMessage]);

  const shownForThisPeriod = useRef(false);
  useEffect(() => {
    if (!offline) {
      shownForThisPeriod.current = false;
      return;
    }
    if (shownForThisPeriod.current) return;
    const timer = setTimeout(() => {
      shownForThisPeriod.current = true;
      toast.warning(t("status.offlineLocked"), { id: "toast-offline", duration: STATUS_TOAST_MS });
    }, OFFLINE_GRACE_MS);
    return () => clearTimeout(timer);
  }, [offline, t]);

  return null;
}
