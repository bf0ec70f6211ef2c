// The settings route: the header with feedback and sign-out, the groups and tabs in the sidebar's
// slot, and the chosen tab below.

import { Suspense, useDeferredValue, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { LogOut, MessageSquare } from "lucide-react";
import { useApiToken } from "../../api/hooks";
import { useScope } from "../../api/scope";
import { Button } from "../../components/Button";
import { PageHeader } from "../../components/PageHeader";
import { Spinner } from "../../components/Spinner";
import { ErrorBoundary } from "../../components/ErrorBoundary";
import { requestLogTail } from "../../daemon/bus";
import { useDaemonChannel } from "../../daemon/SocketSendContext";
import { useSignOut } from "../../daemon/signOut";
import { AnalyticsEvent, openFeedbackForm, track } from "../../lib/reporting";
import { displayedView } from "../../lib/panels";
import { appStore, useAppStore, useAppStoreShallow } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { SettingsNav } from "./SettingsNav";
import { viewOf, viewPath } from "./nav";
import { SETTINGS_TABS, preloadSettingsTabs } from "./tabs";
import { prefetchMembersTab } from "./workspace/prefetch";
import "./settings.css";
import "../../i18n/chunkTexts/settings";

const SLOT = '[data-slot="settings-tabs"]';
const selectNav = (s: AppState) => ({ group: s.settingsNavContext, tab: s.settingsNavTab });

// Every change of group or tab is recorded, including one made from elsewhere (the "Show keyboard
// shortcuts" binding); opening the view is not a change.
function useViewChanged(group: string, tab: string) {
  const last = useRef(viewOf(group, tab));
  useEffect(() => {
    const view = viewOf(group, tab);
    if (view === last.current) return;
    last.current = view;
    track(AnalyticsEvent.VIEW_CHANGED, { screen: "settings", view, path: viewPath(view) });
  }, [group, tab]);
}

// The shell keeps a place for the tabs in its sidebar, made anew whenever the sidebar comes back
// to the settings view (an instant meeting shows the panel list meanwhile); outside the shell the
// tabs stand above the tab.
function useSidebarSlot(): Element | null {
  const view = useAppStore(displayedView);
  const [slot, setSlot] = useState<Element | null>(() => (typeof document === "undefined" ? null : document.querySelector(SLOT)));
  useEffect(() => {
    const now = document.querySelector(SLOT);
    if (now !== slot) setSlot(now);
  }, [slot, view]);
  return slot;
}

// Once the view has drawn its first tab, the others' code (and what the Members tab lists beside
// the members) is fetched in a quiet moment, so that a first visit to a tab only draws it.
const PRELOAD_AFTER_MS = 300;
function usePreloadedTabs() {
  const queries = useQueryClient();
  const { orgName } = useScope();
  const signedIn = useApiToken() !== null;
  useEffect(() => {
    const timer = setTimeout(() => void preloadSettingsTabs(), PRELOAD_AFTER_MS);
    return () => clearTimeout(timer);
  }, []);
  useEffect(() => {
    if (!signedIn) return;
    const timer = setTimeout(() => void prefetchMembersTab(queries, orgName), PRELOAD_AFTER_MS);
    return () => clearTimeout(timer);
  }, [queries, orgName, signedIn]);
}

export default function SettingsView() {
  const { t } = useTranslation();
  const channel = useDaemonChannel();
  const signOut = useSignOut(t("settings.logOutFailed"));
  const { group, tab } = useAppStoreShallow(selectNav);
  const slot = useSidebarSlot();
  const [feedbackBusy, setFeedbackBusy] = useState(false);
  const [signingOut, setSigningOut] = useState(false);
  useViewChanged(group, tab);
  usePreloadedTabs();

  // The tab below follows the chosen one a step behind: a tab whose code is still loading leaves the
  // one before it in place rather than a spinner, and shows as soon as it is drawn (a spinner once
  // shown would hold for a moment at least).
  const view = viewOf(group, tab);
  const shown = useDeferredValue(view);
  const Tab = SETTINGS_TABS[shown];
  const nav = <SettingsNav group={group} tab={tab} onChoose={(g, id) => appStore.setSettingsNavTab(g, id)} />;

  const sendFeedback = async () => {
    setFeedbackBusy(true);
    try {
      const shown = await openFeedbackForm(() => requestLogTail(channel));
      if (!shown) toast.error(t("settings.feedbackUnavailable"));
    } finally {
      setFeedbackBusy(false);
    }
  };
  const logOut = async () => {
    setSigningOut(true);
    try {
      await signOut();
    } finally {
      setSigningOut(false);
    }
  };

  return (
    <section className="screen settings-view" data-screen="nav.settings" data-view={viewOf(group, tab)}>
      <PageHeader
        title={t("settings.title")}
        actions={
          <>
            <Button icon={<MessageSquare />} busy={feedbackBusy} onClick={() => void sendFeedback()}>
              {t("settings.sendFeedback")}
            </Button>
            <Button icon={<LogOut />} busy={signingOut} onClick={() => void logOut()}>
              {t("settings.logOut")}
            </Button>
          </>
        }
      />
      {slot ? createPortal(nav, slot) : nav}
      <div className="screen-body settings-body" aria-busy={shown !== view || undefined}>
        {Tab && (
          <Suspense fallback={<Spinner label={t("common.loading")} />}>
            <ErrorBoundary key={shown}>
              <Tab />
            </ErrorBoundary>
          </Suspense>
        )}
      </div>
    </section>
  );
}
