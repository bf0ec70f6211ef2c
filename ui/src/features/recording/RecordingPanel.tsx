import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { useQueryClient } from "@tanstack/react-query";
import { Mic, Pause, Play, Square, X } from "lucide-react";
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
import { LevelMeters } from "./LevelMeters";
import type { PanelState } from "./panelState";
import { Button } from "../../components/Button";
import { IconButton } from "../../components/IconButton";
import { Tooltip } from "../../components/Tooltip";
import { Field } from "../../components/Field";
import { TextInput } from "../../components/TextInput";
import { Select } from "../../components/Select";
import { Spinner } from "../../components/Spinner";
import { languageName } from "./languageNames";
import "./recording.css";
import "../../i18n/chunkTexts/recording";
import { wait } from "../../lib/wait";

// How long the processing overlay stays before the meetings list is shown.
export const PROCESSING_MS = 5000;

const selectOpen = (s: { instantMeetingOpen: boolean }) => s.instantMeetingOpen;

function useController(controller: RecordingController) {
  return useSyncExternalStore(controller.subscribe, controller.getSnapshot, controller.getSnapshot);
}

// One part of the state: a component reading only this redraws only when it changes.
function useSelected<T>(controller: RecordingController, select: (s: PanelState) => T): T {
  return useSyncExternalStore(controller.subscribe, () => select(controller.getSnapshot()));
}

function Clock({ controller }: { controller: RecordingController }) {
  const elapsed = useSelected(controller, (s) => s.elapsed);
  return (
    <span className="recording-clock" data-elapsed={elapsed}>
      {formatElapsed(elapsed)}
    </span>
  );
}

// The page's own tooltips, not the native hover titles: the stop takes these buttons away under a
// still pointer, and the web view would leave a native title's tooltip on screen until the
// pointer moved. The page's tooltip goes with its button.
function Controls({ controller, onStop }: { controller: RecordingController; onStop(): void }) {
  const { t } = useTranslation();
  const isPaused = useSelected(controller, (s) => s.isPaused);
  const pause = isPaused ? t("recording.resume") : t("recording.pause");
  return (
    <>
      <Tooltip content={pause}>
        <IconButton variant="secondary" label={pause} title="" icon={isPaused ? <Play /> : <Pause />} onClick={() => controller.togglePause()} />
      </Tooltip>
      <Tooltip content={t("recording.stop")}>
        <IconButton variant="danger" label={t("recording.stop")} title="" icon={<Square />} onClick={onStop} />
      </Tooltip>
    </>
  );
}

function PanelHead({ title }: { title: string }) {
  const { t } = useTranslation();
  return (
    <header className="recording-panel-head">
      <span className="recording-panel-mark" aria-hidden>
        <Mic size={16} />
      </span>
      <h2>{title}</h2>
      <IconButton label={t("recording.close")} icon={<X />} onClick={() => appStore.closeInstantMeeting()} />
    </header>
  );
}

function PreMeeting({ controller }: { controller: RecordingController }) {
  const { t, i18n } = useTranslation();
  const s = useController(controller);
  const languages = STREAMING_LANGUAGES[s.provider].map((l) => ({
    value: l,
    label: l === "multi" ? t("recording.autoDetect") : languageName(l, i18n.language),
  }));
  return (
    <div className="recording-pre" data-recording-view="pre-meeting">
      <PanelHead title={t("recording.readyTitle")} />
      <div className="recording-fields">
        <Field label={t("recording.titleLabel")} className="recording-title-field">
          <TextInput value={s.title} onChange={(e) => controller.setTitle(e.currentTarget.value)} />
        </Field>
        <Field label={t("recording.providerLabel")}>
          <Select
            value={s.provider}
            options={PROVIDERS.map((p) => ({ value: p, label: PROVIDER_LABELS[p] }))}
            onValueChange={(v) => isProvider(v) && controller.setProvider(v)}
          />
        </Field>
        <Field label={t("recording.languageLabel")}>
          <Select value={s.sourceLang} options={languages} onValueChange={(v) => controller.setLanguage(v)} />
        </Field>
      </div>
      <div className="recording-start">
        <Button variant="primary" size="lg" icon={<Mic />} busy={s.starting} onClick={() => void controller.start()}>
          {t("recording.start")}
        </Button>
        <p className="hint">{t("recording.startHint")}</p>
      </div>
      <NotesPanel controller={controller} notes={s.notes} editingKey={s.editingNoteKey} />
    </div>
  );
}

function LiveTranscript({ controller }: { controller: RecordingController }) {
  const lines = useSelected(controller, (s) => s.transcript.lines);
  const labels = useSelected(controller, (s) => s.speakerLabels);
  const enabled = useSelected(controller, (s) => s.transcribeEnabled);
  const textSize = useSelected(controller, (s) => s.textSize);
  return (
    <TranscriptView
      lines={lines}
      labels={labels}
      enabled={enabled}
      textSize={textSize}
      onToggle={(on) => controller.setTranscribeEnabled(on)}
      onCycleSize={() => controller.cycleTextSize()}
      onRename={(id, name) => void controller.rename(id, name)}
    />
  );
}

function LiveNotes({ controller }: { controller: RecordingController }) {
  const notes = useSelected(controller, (s) => s.notes);
  const editingKey = useSelected(controller, (s) => s.editingNoteKey);
  return <NotesPanel controller={controller} notes={notes} editingKey={editingKey} />;
}

// The live view reads each part of the state where it is drawn, so that the levels, which change
// ten times a second, redraw only their meters.
function Live({ controller, onStop }: { controller: RecordingController; onStop(): void }) {
  const { t } = useTranslation();
  const isRecording = useSelected(controller, (s) => s.isRecording);
  const isPaused = useSelected(controller, (s) => s.isPaused);
  const title = useSelected(controller, (s) => s.title);
  const showHeadphonesHint = useSelected(controller, (s) => s.showHeadphonesHint);
  const loopbackError = useSelected(controller, (s) => s.loopbackError);
  return (
    <div className="recording-live" data-recording-view="live" data-recording={isRecording} data-paused={isPaused}>
      <header className="recording-header">
        <IconButton label={t("recording.close")} icon={<X />} onClick={() => appStore.closeInstantMeeting()} />
        <TextInput
          className="recording-title-input"
          aria-label={t("recording.titleLabel")}
          value={title}
          onChange={(e) => controller.setTitle(e.currentTarget.value)}
        />
        <Clock controller={controller} />
        <Controls controller={controller} onStop={onStop} />
      </header>
      <LevelMeters controller={controller} />
      {showHeadphonesHint && (
        <div className="recording-hint" role="note">
          <div>
            <strong>{t("recording.headphonesTitle")}</strong> <span>{t("recording.headphonesBody")}</span>
          </div>
          <IconButton size="sm" label={t("recording.dismiss")} icon={<X />} onClick={() => controller.dismissHeadphonesHint()} />
        </div>
      )}
      {loopbackError && (
        <div className="recording-banner-error" role="alert">
          <div>
            <strong>{t("recording.loopbackTitle")}</strong> <span>{loopbackError}</span>
          </div>
          <IconButton size="sm" label={t("recording.dismiss")} icon={<X />} onClick={() => controller.dismissLoopbackError()} />
        </div>
      )}
      <div className="recording-split">
        <div className="recording-transcript-pane">
          <LiveTranscript controller={controller} />
        </div>
        <div className="recording-notes-pane">
          <LiveNotes controller={controller} />
        </div>
      </div>
    </div>
  );
}

function SlimBar({ controller, onStop }: { controller: RecordingController; onStop(): void }) {
  const title = useSelected(controller, (s) => s.title);
  return (
    <div className="recording-slim" data-recording-view="slim">
      <span className="rec-dot" aria-hidden />
      <span className="recording-slim-title">
        <Button variant="ghost" size="sm" onClick={() => appStore.update("recording", { instantMeetingOpen: true })}>
          {title}
        </Button>
      </span>
      <Clock controller={controller} />
      <Controls controller={controller} onStop={onStop} />
    </div>
  );
}

// The instant-meeting panel above the routes: pre-meeting, live, the slim bar, or processing.
export function RecordingPanel({ controller = recordingController() }: { controller?: RecordingController }) {
  const { t } = useTranslation();
  const hasSession = useSelected(controller, (s) => s.hasSession);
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
      await wait(PROCESSING_MS);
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
        <Spinner size="lg" />
        <h2>{t("recording.processingTitle")}</h2>
        <p>{t("recording.processingBody")}</p>
      </div>
    );
  }
  if (!open) return hasSession ? <SlimBar controller={controller} onStop={() => void stopAndNavigate()} /> : null;
  return (
    <div className="instant-meeting" data-instant-meeting>
      {hasSession ? <Live controller={controller} onStop={() => void stopAndNavigate()} /> : <PreMeeting controller={controller} />}
    </div>
  );
}
