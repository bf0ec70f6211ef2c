import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { useQueryClient } from "@tanstack/react-query";
import { Pause, Play, Square, X } from "lucide-react";
import { appStore, useAppStore } from "../../stores/appStore";
import { shell } from "../../shell";
import { on } from "../../shell/events";
import { markMeetingsStale } from "../../api/meetings";
import { recordingController } from "./page";
import type { RecordingController } from "./controller";
import { isProvider, PROVIDER_LABELS, PROVIDERS, STREAMING_LANGUAGES } from "./providers";
import { formatElapsed } from "./transcript";
import { TranscriptView } from "./TranscriptView";
import { NotesPanel } from "./NotesPanel";

// How long the processing overlay stays before the meetings list is shown.
export const PROCESSING_MS = 5000;

const selectOpen = (s: { instantMeetingOpen: boolean }) => s.instantMeetingOpen;

function useController(controller: RecordingController) {
  return useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);
}

function Clock({ controller }: { controller: RecordingController }) {
  const s = useController(controller);
  return (
    <span className="recording-clock" data-elapsed={s.elapsed}>
      {formatElapsed(s.elapsed)}
    </span>
  );
}

function Controls({ controller, onStop }: { controller: RecordingController; onStop(): void }) {
  const { t } = useTranslation();
  const s = useController(controller);
  return (
    <>
      <button type="button" onClick={() => controller.togglePause()} aria-label={s.isPaused ? t("recording.resume") : t("recording.pause")}>
        {s.isPaused ? <Play aria-hidden size={14} /> : <Pause aria-hidden size={14} />}
      </button>
      <button type="button" onClick={onStop} aria-label={t("recording.stop")}>
        <Square aria-hidden size={14} />
      </button>
    </>
  );
}

function PreMeeting({ controller }: { controller: RecordingController }) {
  const { t } = useTranslation();
  const s = useController(controller);
  return (
    <div className="recording-pre" data-recording-view="pre-meeting">
      <h2>{t("recording.readyTitle")}</h2>
      <label>
        {t("recording.titleLabel")}
        <input value={s.title} onChange={(e) => controller.setTitle(e.currentTarget.value)} />
      </label>
      <label>
        {t("recording.providerLabel")}
        <select value={s.provider} onChange={(e) => isProvider(e.currentTarget.value) && controller.setProvider(e.currentTarget.value)}>
          {PROVIDERS.map((p) => (
            <option key={p} value={p}>
              {PROVIDER_LABELS[p]}
            </option>
          ))}
        </select>
      </label>
      <label>
        {t("recording.languageLabel")}
        <select value={s.sourceLang} onChange={(e) => controller.setLanguage(e.currentTarget.value)}>
          {STREAMING_LANGUAGES[s.provider].map((l) => (
            <option key={l} value={l}>
              {l === "multi" ? t("recording.autoDetect") : l}
            </option>
          ))}
        </select>
      </label>
      <button type="button" className="primary" disabled={s.starting} aria-busy={s.starting} onClick={() => void controller.start()}>
        {t("recording.start")}
      </button>
      <p className="hint">{t("recording.startHint")}</p>
      <NotesPanel controller={controller} notes={s.notes} editingKey={s.editingNoteKey} />
    </div>
  );
}

function Live({ controller, onStop }: { controller: RecordingController; onStop(): void }) {
  const { t } = useTranslation();
  const s = useController(controller);
  return (
    <div className="recording-live" data-recording-view="live" data-recording={s.isRecording} data-paused={s.isPaused}>
      <header className="recording-header">
        <button type="button" onClick={() => appStore.closeInstantMeeting()} aria-label={t("recording.close")}>
          <X aria-hidden size={14} />
        </button>
        <input aria-label={t("recording.titleLabel")} value={s.title} onChange={(e) => controller.setTitle(e.currentTarget.value)} />
        <Clock controller={controller} />
        <Controls controller={controller} onStop={onStop} />
      </header>
      {s.showHeadphonesHint && (
        <div className="recording-hint" role="note">
          <strong>{t("recording.headphonesTitle")}</strong> <span>{t("recording.headphonesBody")}</span>
          <button type="button" onClick={() => controller.dismissHeadphonesHint()} aria-label={t("recording.dismiss")}>
            <X aria-hidden size={12} />
          </button>
        </div>
      )}
      {s.loopbackError && (
        <div className="recording-banner-error" role="alert">
          <strong>{t("recording.loopbackTitle")}</strong> <span>{s.loopbackError}</span>
          <button type="button" onClick={() => controller.dismissLoopbackError()} aria-label={t("recording.dismiss")}>
            <X aria-hidden size={12} />
          </button>
        </div>
      )}
      <div className="recording-split" style={{ display: "flex", gap: 12 }}>
        <div style={{ flexBasis: "55%", minWidth: "40%" }}>
          <TranscriptView
            lines={s.transcript.lines}
            labels={s.speakerLabels}
            enabled={s.transcribeEnabled}
            textSize={s.textSize}
            onToggle={(on) => controller.setTranscribeEnabled(on)}
            onCycleSize={() => controller.cycleTextSize()}
            onRename={(id, name) => void controller.rename(id, name)}
          />
        </div>
        <div style={{ minWidth: "40%" }}>
          <NotesPanel controller={controller} notes={s.notes} editingKey={s.editingNoteKey} />
        </div>
      </div>
    </div>
  );
}

function SlimBar({ controller, onStop }: { controller: RecordingController; onStop(): void }) {
  const s = useController(controller);
  return (
    <div className="recording-slim" data-recording-view="slim">
      <button type="button" className="link" onClick={() => appStore.update("recording", { instantMeetingOpen: true })}>
        {s.title}
      </button>
      <Clock controller={controller} />
      <Controls controller={controller} onStop={onStop} />
    </div>
  );
}

// The instant-meeting panel above the routes: pre-meeting, live, the slim bar, or processing.
export function RecordingPanel({ controller = recordingController() }: { controller?: RecordingController }) {
  const { t } = useTranslation();
  const s = useController(controller);
  const open = useAppStore(selectOpen);
  const navigate = useNavigate();
  const queries = useQueryClient();
  const [processing, setProcessing] = useState(false);
  // A navigation this panel scheduled is dropped once the panel is gone: a stop from the slim bar
  // unmounts it, and the user may be anywhere by the time the wait is over.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // The notification window's stop button, and renames made in the hud. Through `on()`, so that a
  // listener already stopped never acts on a request the shell held for this window.
  useEffect(() => {
    const offs = [
      on(shell(), "instant-meeting:request-stop", () => void controller.stop()),
      on(shell(), "hud:speaker-rename", (p: { speakerId?: unknown; name?: unknown }) => {
        if (typeof p?.speakerId === "string" && typeof p?.name === "string") void controller.rename(p.speakerId, p.name);
      }),
    ];
    return () => offs.forEach((off) => off());
  }, [controller]);

  const stopAndNavigate = async () => {
    setProcessing(true);
    try {
      await controller.stop();
      await new Promise((r) => setTimeout(r, PROCESSING_MS));
      await markMeetingsStale(queries);
      appStore.closeInstantMeeting();
      if (mounted.current) void navigate("/meetings");
    } finally {
      setProcessing(false);
    }
  };

  if (processing) {
    return (
      <div className="recording-processing" data-recording-view="processing" role="status">
        <h2>{t("recording.processingTitle")}</h2>
        <p>{t("recording.processingBody")}</p>
      </div>
    );
  }
  if (!open) return s.hasSession ? <SlimBar controller={controller} onStop={() => void stopAndNavigate()} /> : null;
  return (
    <div className="instant-meeting" data-instant-meeting>
      {s.hasSession ? <Live controller={controller} onStop={() => void stopAndNavigate()} /> : <PreMeeting controller={controller} />}
    </div>
  );
}
