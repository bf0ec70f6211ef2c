// The main window's ties to the desktop from the root gate on, signed in or not: closing hides the
// window to the tray, the tray icon and its menu, the system-wide shortcuts and the update check.

import { useEffect, useLayoutEffect, useRef } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { shell, type Shell } from "../../shell";
import { addBreadcrumb, captureError } from "../../lib/reporting";
import { appStore } from "../../stores/appStore";
import { openInstantMeeting } from "../../features/recording/page";
import { exit, isRestarting } from "../../features/desktop/process";
import { pagePlatform, useKeyBindings } from "../../features/desktop/bindingsStore";
import { acceleratorOf } from "../../features/desktop/keyBindings";
import { createShortcutRegistrar, type ShortcutRegistrar } from "../../features/desktop/globalShortcuts";
import { checkForUpdatesAtStart } from "../../features/desktop/pageUpdater";
import { onPageReset } from "../../lib/pageReset";
import { buildTray, chooseTrayItem, removeTray, traySpec, TRAY_OPEN_SETTINGS, TRAY_START_RECORDING } from "./tray";

// A close hides the window while something shows the tray icon that brings it back; where nothing
// does (asked when the close comes), it ends the program as "Quit Corvane" would. During a restart
// the window closes.
export async function onMainCloseRequested(s: Shell, event: { preventDefault(): void }): Promise<void> {
  if (isRestarting()) return;
  event.preventDefault();
  const trayShown = await s.facilities.trayHostAvailable().catch(() => false);
  if (trayShown) {
    await s.window.hide();
    return;
  }
  try {
    await exit(0);
  } catch {
    await s.window.destroy();
  }
}

let registrar: ShortcutRegistrar | undefined;
onPageReset(() => (registrar = undefined));
export function pageShortcutRegistrar(s: Shell = shell()): ShortcutRegistrar {
  return (registrar ??= createShortcutRegistrar({
    shortcuts: s.shortcuts,
    emit: (event) => void s.emit(event).catch(() => undefined),
    breadcrumb: (message, category, level) => addBreadcrumb(category, message, level),
    report: (error, message) => captureError(error, { source: "global-shortcuts" }, { message }),
  }));
}

function useCloseToHide(s: Shell) {
  useEffect(() => {
    let unlisten: (() => void) | undefined;
    let gone = false;
    void s.window
      .onCloseRequested((e) => onMainCloseRequested(s, e))
      .then((u) => (gone ? u() : (unlisten = u)))
      .catch((e: unknown) => captureError(e, { source: "close-to-hide" }));
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [s]);
}

function useTray(s: Shell) {
  // Made again only when the language changes: the texts are the menu's.
  const { i18n } = useTranslation();
  const language = i18n.resolvedLanguage ?? i18n.language;
  // The router's navigate changes with the location; the tray stays as it is.
  const navigate = useNavigate();
  const go = useRef(navigate);
  useLayoutEffect(() => {
    go.current = navigate;
  }, [navigate]);
  useEffect(() => {
    // macOS has no tray of this kind.
    if (pagePlatform() === "mac") return;
    void buildTray(s, traySpec(i18n.getFixedT(language))).catch((e: unknown) => captureError(e, { source: "tray" }));
    const unlisteners = [
      s.tray.onMenuClick((id) => void chooseTrayItem(s, id).catch((e: unknown) => captureError(e, { source: "tray" }))),
      s.listen(TRAY_START_RECORDING, () => openInstantMeeting()),
      s.listen(TRAY_OPEN_SETTINGS, () => {
        void go.current("/settings");
        appStore.setActivePanel("settings");
      }),
    ];
    // A page going away normally takes its icon with it; one that crashes leaves it to the next.
    const onPageHide = () => void removeTray(s).catch(() => undefined);
    window.addEventListener("pagehide", onPageHide);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      for (const u of unlisteners) void u.then((off) => off()).catch(() => undefined);
      void removeTray(s).catch(() => undefined);
    };
  }, [s, i18n, language]);
}

function useGlobalShortcuts(s: Shell) {
  const bindings = useKeyBindings();
  const note = acceleratorOf(bindings.note);
  const record = acceleratorOf(bindings.record);
  useEffect(() => {
    const release = pageShortcutRegistrar(s).register({ note, record });
    return () => void release();
  }, [s, note, record]);
}

export function DesktopIntegration() {
  const s = shell();
  useCloseToHide(s);
  useTray(s);
  useGlobalShortcuts(s);
  useEffect(() => {
    checkForUpdatesAtStart();
  }, []);
  return null;
}
