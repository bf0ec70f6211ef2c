import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Pause, Play, Square } from "lucide-react";
import { toast } from "sonner";
import { IconButton } from "../../components";
import { formatDuration } from "../../lib/format";
import type { Utterance } from "./record";
import { avatarColor } from "../../lib/format";
import "../../i18n/chunkTexts/meetings";

// An utterance with no speaker: the muted text colour of the theme in use.
const NO_COLOUR = "var(--color-text-muted)";

// The seek bar's track: each utterance from start to end in its speaker's colour, gaps clear.
export function segmentGradient(utterances: readonly Utterance[], duration: number): string {
  if (!(duration > 0) || utterances.length === 0) return "transparent";
  const stops: string[] = [];
  const pct = (s: number) => `${Math.min(100, Math.max(0, (s / duration) * 100)).toFixed(3)}%`;
  let at = 0;
  for (const u of [...utterances].sort((a, b) => a.start - b.start)) {
    const colour = u.speaker_id ? avatarColor(u.speaker_id).background : NO_COLOUR;
    if (u.start > at) stops.push(`transparent ${pct(at)}`, `transparent ${pct(u.start)}`);
    stops.push(`${colour} ${pct(Math.max(u.start, at))}`, `${colour} ${pct(u.end)}`);
    at = Math.max(at, u.end);
  }
  if (at < duration) stops.push(`transparent ${pct(at)}`, "transparent 100%");
  return `linear-gradient(to right, ${stops.join(", ")})`;
}

export function RecordingPlayer({ url, utterances, onTime }: { url: string | null; utterances: readonly Utterance[]; onTime(seconds: number): void }) {
  const { t } = useTranslation();
  const audio = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);
  const [duration, setDuration] = useState<number | null>(null);
  const [time, setTime] = useState(0);
  const resume = useRef(false);
  const dragging = useRef(false);

  useEffect(() => {
    setDuration(null);
    setTime(0);
    setPlaying(false);
  }, [url]);

  if (!url) return <p className="meeting-muted" data-player="none">{t("meetings.noRecording")}</p>;
  const known = duration !== null && Number.isFinite(duration) && duration > 0;
  const failed = () => toast.error(t("meetings.playFailed"));
  const play = () => {
    const a = audio.current;
    if (!a) return;
    if (a.paused) void a.play().catch(failed);
    else a.pause();
  };
  return (
    <div className="meeting-player" data-player="ready">
      <audio
        ref={audio}
        src={url}
        preload="metadata"
        onLoadedMetadata={(e) => setDuration(e.currentTarget.duration)}
        onDurationChange={(e) => setDuration(e.currentTarget.duration)}
        onTimeUpdate={(e) => {
          if (dragging.current) return;
          setTime(e.currentTarget.currentTime);
          onTime(e.currentTarget.currentTime);
        }}
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onEnded={(e) => {
          // The last time update may come a fraction before the end: the clock shows where it stopped.
          setPlaying(false);
          setTime(e.currentTarget.currentTime);
        }}
        onError={() => failed()}
      />
      <IconButton label={playing ? t("meetings.pause") : t("meetings.play")} icon={playing ? <Pause /> : <Play />} onClick={play} />
      <IconButton
        label={t("meetings.stop")}
        icon={<Square />}
        onClick={() => {
          const a = audio.current;
          if (!a) return;
          a.pause();
          a.currentTime = 0;
          setTime(0);
        }}
      />
      <span className="meeting-muted meeting-time" data-testid="player-time">
        {known ? formatDuration(time) : "--:--"}
      </span>
      <input
        type="range"
        className="meeting-seek"
        aria-label={t("meetings.seek")}
        min={0}
        max={known ? duration : 0}
        step={0.1}
        value={time}
        disabled={!known}
        style={{ background: segmentGradient(utterances, known ? duration : 0) }}
        onPointerDown={() => {
          const a = audio.current;
          dragging.current = true;
          resume.current = !!a && !a.paused;
          a?.pause();
        }}
        onChange={(e) => {
          const v = Number(e.currentTarget.value);
          setTime(v);
          if (audio.current) audio.current.currentTime = v;
          if (!dragging.current) onTime(v);
        }}
        onPointerUp={() => {
          dragging.current = false;
          if (resume.current) void audio.current?.play().catch(failed);
          resume.current = false;
        }}
      />
      <span className="meeting-muted meeting-time" data-testid="player-duration">
        {known ? formatDuration(duration) : "--:--"}
      </span>
    </div>
  );
}
