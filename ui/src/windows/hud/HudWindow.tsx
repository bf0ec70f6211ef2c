import { useEffect, useMemo, useState, useSyncExternalStore, type MouseEvent } from "react";
import { useTranslation } from "react-i18next";
import { useQueryClient } from "@tanstack/react-query";
import { MessageCircleQuestion, Sparkles, AudioLines, X } from "lucide-react";
import { SocketSendContext } from "../../daemon/SocketSendContext";
import { createHudWindowClient } from "../../daemon/wiring";
import { shell } from "../../shell";
import { appStore, useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { keys } from "../../api/keys";
import { invalidateKey } from "../../api/query";
import { captureError, telemetry } from "../../lib/reporting";
import { HudAssistant } from "../../features/coaching/HudAssistant";
import { CoachTab } from "../../features/coaching/CoachTab";
import { AskTab } from "../../features/chat/AskTab";
import { pressIsOnControl } from "../dragging";
import { createHudSession, HUD_TABS } from "./hudSession";
import { watchHover } from "./hover";
import { TranscriptTab } from "./TranscriptTab";
import "../overlays.css";
import "../../i18n/chunkTexts/overlay";

const silently = (message: string) => (error: unknown) => captureError(error, { source: "hud" }, { message });

const MARKS = { ask: MessageCircleQuestion, coach: Sparkles, transcript: AudioLines } as const;
const TITLE_KEYS = { ask: "overlay.ask", coach: "overlay.coachTitle", transcript: "overlay.transcript" } as const;
const SWITCH_KEYS = { ask: "overlay.ask", coach: "overlay.coach", transcript: "overlay.transcript" } as const;

const selectLines = (s: AppState) => s.instantMeetingTranscript;
const selectLabels = (s: { instantMeetingSpeakerLabels: Record<string, string> }) => s.instantMeetingSpeakerLabels;
const selectRecording = (s: { instantMeetingRecording: boolean }) => s.instantMeetingRecording;

export default function HudWindow() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const client = useMemo(() => createHudWindowClient(queries, () => telemetry.flush()), [queries]);
  const session = useMemo(
    () =>
      createHudSession({
        shell: shell(),
        store: appStore,
        onOrgProjectChanged: () => void invalidateKey(queries, keys.me()),
        track: (event, properties) => telemetry.track(event, properties),
        report: (error, message) => silently(message)(error),
      }),
    [queries],
  );
  const { tab } = useSyncExternalStore(session.subscribe, session.getSnapshot);
  const lines = useAppStore(selectLines);
  const labels = useAppStore(selectLabels);
  const recording = useAppStore(selectRecording);
  const [hovered, setHovered] = useState(false);
  // Without a compositor WebKit redraws only what changed of the translucent panel and blends it
  // over what was there: a new tab would show over the old one. A change of the panel's opacity
  // redraws it whole, so each tab change nudges it for one frame.
  const [redraw, setRedraw] = useState(false);
  useEffect(() => {
    setRedraw(true);
    let frame = requestAnimationFrame(() => (frame = requestAnimationFrame(() => setRedraw(false))));
    return () => cancelAnimationFrame(frame);
  }, [tab, recording]);

  useEffect(() => {
    // The hud's events go out on its own socket; what it refused before opening waits for it.
    telemetry.attach(client.send);
    client.start();
    return () => {
      client.stop();
      telemetry.attach(null);
    };
  }, [client]);
  useEffect(() => session.start(), [session]);
  // The hud is only ever shown during a recording; polling the cursor while it is hidden would
  // cost some twenty bridge calls a second for the whole life of the program.
  useEffect(() => (recording ? watchHover(shell().window, setHovered, silently("[hud] hover poll failed")) : undefined), [recording]);

  const focus = () => void shell().window.setFocus().catch(silently("[hud] focus failed"));
  const onHeaderPress = (e: MouseEvent<HTMLElement>) => {
    if (e.button !== 0 || pressIsOnControl(e.target, e.currentTarget)) return;
    e.preventDefault();
    void shell().window.startDragging().catch(silently("[hud] dragging failed"));
  };
  const Mark = MARKS[tab];

  return (
    <SocketSendContext.Provider value={client}>
      <div
        className="overlay hud-panel"
        data-window="hud"
        data-tab={tab}
        data-hovered={hovered}
        role="region"
        aria-label={t("overlay.hudName")}
        data-redraw={redraw}
        style={{ opacity: hovered ? 1 : redraw ? 0.749 : 0.75, transition: redraw ? "none" : "opacity 200ms ease" }}
        onClick={focus}
      >
        <header className="hud-header" data-drag-area onMouseDown={onHeaderPress}>
          <span className="hud-title">
            <Mark aria-hidden size={14} />
            <span data-hud-title>{t(TITLE_KEYS[tab])}</span>
            {tab === "transcript" && <span className="hud-live">{t("overlay.live")}</span>}
          </span>
          <span role="tablist" aria-label={t("overlay.tabs")} className="hud-tabs">
            {HUD_TABS.map((id) => (
              <button key={id} type="button" role="tab" aria-selected={tab === id} data-hud-tab={id} onClick={() => session.setTab(id)}>
                {t(SWITCH_KEYS[id])}
              </button>
            ))}
          </span>
          <button
            type="button"
            className="hud-close"
            aria-label={t("overlay.close")}
            onClick={(e) => {
              // The panel's own click focuses the window, and focusing maps it again.
              e.stopPropagation();
              void session.close();
            }}
          >
            <X aria-hidden size={14} />
          </button>
        </header>
        <div className="hud-body" role="tabpanel">
          <HudAssistant />
          {tab === "coach" && <CoachTab />}
          {tab === "ask" && <AskTab />}
          {tab === "transcript" && <TranscriptTab lines={lines} labels={labels} onRename={session.rename} onEditStart={focus} />}
        </div>
      </div>
    </SocketSendContext.Provider>
  );
}
