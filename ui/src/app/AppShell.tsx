import { useRef } from "react";
import { useTranslation } from "react-i18next";
import type { TextKey } from "../i18n";
import { useLocation } from "react-router";
import { Calendar, CheckSquare, Handshake, Home, Building2, Mic, Pause, Settings, Users, ArrowLeft } from "lucide-react";
import { appStore, useAppStore } from "../stores/appStore";
import { displayedView, SIDEBAR_PANELS, type Panel } from "../lib/panels";
import { usePanelSync } from "./usePanelSync";
import { AppRoutes } from "./routes";
import { useScope } from "../api/scope";
import { RecordingPanel } from "../features/recording/RecordingPanel";
import { HudController } from "../features/overlays/HudController";
import { CommandPaletteSlot, useShellDesktop } from "./desktop";
import "./shell.css";

const ICONS: Record<Panel, typeof Home> = {
  home: Home,
  chat: Home,
  meetings: Mic,
  scheduling: Calendar,
  accounts: Building2,
  users: Users,
  tasks: CheckSquare,
  deals: Handshake,
  settings: Settings,
  audio: Mic,
};

const selectView = (s: Parameters<typeof displayedView>[0]) => displayedView(s);
const selectRecording = (s: { instantMeetingRecording: boolean; phase: string }) => s.instantMeetingRecording || s.phase === "RECORDING";
const selectPaused = (s: { instantMeetingPaused: boolean; phase: string }) => s.instantMeetingPaused || s.phase === "PAUSED";
const NAV_KEYS = {
  home: "nav.home",
  chat: "nav.chat",
  meetings: "nav.meetings",
  scheduling: "nav.scheduling",
  accounts: "nav.accounts",
  users: "nav.users",
  tasks: "nav.tasks",
  deals: "nav.deals",
  settings: "nav.settings",
  audio: "nav.audio",
} as const satisfies Record<Panel, TextKey>;

const selectPanelOpen = (s: { instantMeetingOpen: boolean }) => s.instantMeetingOpen;

function choose(panel: Panel) {
  appStore.closeInstantMeeting();
  appStore.setActivePanel(panel === "home" ? null : panel);
}

// The organization the user works in, from the profile.
function WorkspaceName() {
  const { orgTitle } = useScope();
  return orgTitle ? <p className="workspace-name" data-workspace title={orgTitle}>{orgTitle}</p> : <span className="workspace-name" />;
}

function RecMark({ paused }: { paused: boolean }) {
  const { t } = useTranslation();
  return (
    <span className="rec-mark" data-paused={paused}>
      {paused ? <Pause aria-hidden size={12} /> : <span className="rec-dot" aria-hidden />}
      {t("shell.rec")}
    </span>
  );
}

function Sidebar({ view, recording, paused }: { view: string; recording: boolean; paused: boolean }) {
  const { t } = useTranslation();
  const beforeSettings = useRef<Panel | null>(null);
  if (view !== "settings") beforeSettings.current = view as Panel;
  if (view === "settings") {
    return (
      <nav className="sidebar" aria-label={t("shell.navigation")}>
        <button type="button" className="nav-entry back" onClick={() => choose(beforeSettings.current ?? "home")}>
          <ArrowLeft aria-hidden /> {t("shell.backToApp")}
        </button>
        <div className="settings-groups" data-slot="settings-tabs" />
      </nav>
    );
  }
  return (
    <nav className="sidebar" aria-label={t("shell.navigation")}>
      <div className="sidebar-head">
        <span className="brand-mark" aria-hidden />
        <WorkspaceName />
        {recording && <RecMark paused={paused} />}
      </div>
      {SIDEBAR_PANELS.map((panel) => {
        const Icon = ICONS[panel];
        return (
          <button
            key={panel}
            type="button"
            className="nav-entry"
            data-panel={panel}
            aria-current={view === panel ? "page" : undefined}
            onClick={() => choose(panel)}
          >
            <Icon aria-hidden /> <span>{t(NAV_KEYS[panel])}</span>
          </button>
        );
      })}
    </nav>
  );
}

export function AppShell() {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  usePanelSync();
  useShellDesktop();
  const view = useAppStore(selectView);
  const recording = useAppStore(selectRecording);
  const paused = useAppStore(selectPaused);
  const panelOpen = useAppStore(selectPanelOpen);

  if (pathname.startsWith("/onboarding")) return <AppRoutes />;
  return (
    <div className="app-shell" data-view={view}>
      <a className="skip-link" href="#main-content">
        {t("shell.skipToMain")}
      </a>
      <Sidebar view={view} recording={recording} paused={paused} />
      <main id="main-content" className="main-area" tabIndex={-1}>
        {recording && (
          <div className="recording-banner" role="status" data-paused={paused}>
            {paused ? <Pause aria-hidden size={14} /> : <span className="rec-dot" aria-hidden />}
            {paused ? t("shell.paused") : t("shell.recording")}
          </div>
        )}
        {(panelOpen || recording) && (
          <div className="instant-meeting-slot" data-slot="instant-meeting">
            <RecordingPanel />
          </div>
        )}
        <AppRoutes />
      </main>
      <div className="sr-only" aria-live="assertive" id="live-region" />
      <CommandPaletteSlot />
      <HudController />
    </div>
  );
}
