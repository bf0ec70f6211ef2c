import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { ArrowDown, Smile, Star, ThumbsDown, ThumbsUp, Users } from "lucide-react";
import { Button, EmptyState, IconButton, TextInput } from "../../components";
import { useFollowedList } from "../../features/recording/followedList";
import { formatDuration } from "../../lib/format";
import type { TextKey } from "../../i18n";
import { RecordingPlayer } from "./RecordingPlayer";
import { highlight, labelsOf, linesOf, matchesSearch, speakerFigures, type Line } from "./transcript";
import { lineLabel } from "../../features/recording/transcript";
import type { LiveView } from "./liveTranscript";
import type { MeetingRecord, NoteType } from "./record";
import { SEARCH_PAUSE_MS } from "./list";
import "../../i18n/chunkTexts/meetings";
import { useDebouncedValue } from "../../lib/useDebouncedValue";

const SIZES = ["small", "medium", "large"] as const;
type Size = (typeof SIZES)[number];
const SIZE_KEYS: Record<Size, TextKey> = { small: "meetings.sizeSmall", medium: "meetings.sizeMedium", large: "meetings.sizeLarge" };
const REACTIONS: { type: NoteType; icon: React.ReactNode; label: TextKey }[] = [
  { type: "star", icon: <Star />, label: "meetings.noteTypeStar" },
  { type: "good", icon: <ThumbsUp />, label: "meetings.noteTypeGood" },
  { type: "bad", icon: <ThumbsDown />, label: "meetings.noteTypeBad" },
];

function SpeakerLabel({ label, renamable, onRename }: { label: string; renamable: boolean; onRename(name: string): void }) {
  const { t } = useTranslation();
  const [editing, setEditing] = useState(false);
  if (!renamable) return <span className="meeting-speaker">{label}</span>;
  if (editing) {
    const done = (value: string | null) => {
      setEditing(false);
      if (value !== null && value.trim() !== "" && value.trim() !== label) onRename(value.trim());
    };
    return (
      <TextInput
        aria-label={t("meetings.speakerName")}
        defaultValue={label}
        autoFocus
        onFocus={(e) => e.currentTarget.select()}
        onBlur={(e) => done(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") done(e.currentTarget.value);
          if (e.key === "Escape") {
            e.preventDefault();
            e.stopPropagation();
            done(null);
          }
        }}
      />
    );
  }
  return (
    <button type="button" className="meeting-speaker meeting-link" aria-label={t("meetings.renameSpeaker", { name: label })} onClick={() => setEditing(true)}>
      {label}
    </button>
  );
}

export function TranscriptTab({
  meeting,
  live,
  onRename,
  onReact,
}: {
  meeting: MeetingRecord;
  live: LiveView | null;
  onRename(speakerId: string, name: string): void;
  onReact(type: NoteType, start: number): void;
}) {
  const { t } = useTranslation();
  const stored = meeting.transcript;
  const structured = stored?.kind === "structured" ? stored : null;
  const storedLines = useMemo(() => (structured ? linesOf(structured.utterances) : []), [structured]);
  const storedLabels = useMemo(() => (structured ? labelsOf(structured.utterances) : {}), [structured]);
  const useLive = live !== null && live.connected && live.lines.length > 0;
  const lines = useLive ? live.lines : storedLines;
  const labels = useLive ? live.labels : storedLabels;
  const figures = useMemo(() => (structured ? speakerFigures(structured, storedLabels) : []), [structured, storedLabels]);

  const [showSpeakers, setShowSpeakers] = useState(false);
  const [hidden, setHidden] = useState<Set<string>>(new Set());
  const [searchText, setSearchText] = useState("");
  const search = useDebouncedValue(searchText, SEARCH_PAUSE_MS);
  const [size, setSize] = useState<Size>("medium");
  const shown = useMemo(
    () => lines.filter((l) => (!l.speaker || l.speaker.startsWith("mic:") || l.source === "microphone" || !hidden.has(l.speaker)) && matchesSearch(l.text, search)),
    [lines, hidden, search],
  );
  // Decided before the first paint: a completed meeting's transcript opens at its first line, where
  // turning following off afterwards would find the list already scrolled to its end.
  const { scroller, scrollElement, follow, setFollow, virtualizer } = useFollowedList(shown, {
    estimateSize: 64,
    overscan: 8,
    startFollowing: meeting.rawStatus !== "completed",
  });

  // Playback keeps the line being spoken a third of the way down.
  const onTime = (seconds: number) => {
    const ms = seconds * 1000;
    let index = -1;
    for (let i = 0; i < shown.length; i++) if (shown[i]!.start_ms <= ms) index = i;
    const el = scrollElement;
    if (index < 0 || !el) return;
    setFollow(false);
    const item = virtualizer.measurementsCache[index];
    if (item) el.scrollTop = Math.max(0, item.start - el.clientHeight / 3);
    else virtualizer.scrollToIndex(index, { align: "start" });
  };

  if (!stored && lines.length === 0) {
    return (
      <div className="meeting-transcript">
        <RecordingPlayer url={meeting.recordingUrl} utterances={[]} onTime={() => undefined} />
        {/* The live socket's failure would otherwise only show in the toolbar, which needs lines. */}
        <EmptyState title={t("meetings.noTranscript")} description={live?.error ?? undefined} />
      </div>
    );
  }
  if (stored?.kind === "text" && !useLive) {
    return (
      <div className="meeting-transcript">
        <RecordingPlayer url={meeting.recordingUrl} utterances={[]} onTime={() => undefined} />
        <p className="meeting-card meeting-pre">{stored.text}</p>
      </div>
    );
  }
  const letter = (l: string) => t("meetings.speakerLetter", { letter: l });
  const renderLine = (line: Line) => {
    const label = line.speaker?.startsWith("mic:") || line.source === "microphone" ? t("meetings.you") : lineLabel(line, labels, { letter, unnamed: letter("A") })!;
    return (
      <div className="meeting-line" data-line-id={line.id} data-text-size={size}>
        <div className="meeting-line-head">
          <SpeakerLabel label={label} renamable={!!line.speaker} onRename={(name) => line.speaker && onRename(line.speaker, name)} />
          <span className="meeting-muted meeting-time">{formatDuration(line.start_ms / 1000)}</span>
          <span className="meeting-spacer" />
          <span role="group" aria-label={t("meetings.reactions")} className="meeting-reactions">
            {REACTIONS.map((r) => (
              <IconButton key={r.type} size="sm" label={t(r.label)} icon={r.icon} onClick={() => onReact(r.type, line.start_ms / 1000)} />
            ))}
          </span>
        </div>
        <p className="meeting-line-text">
          {highlight(line.text, search).map((piece, i) => (piece.match ? <mark key={i}>{piece.text}</mark> : <span key={i}>{piece.text}</span>))}
        </p>
      </div>
    );
  };
  return (
    <div className="meeting-transcript" data-text-size={size}>
      <RecordingPlayer url={meeting.recordingUrl} utterances={structured?.utterances ?? []} onTime={onTime} />
      <div className="meeting-toolbar">
        <TextInput aria-label={t("meetings.transcriptSearch")} placeholder={t("meetings.transcriptSearch")} value={searchText} onChange={(e) => setSearchText(e.target.value)} />
        {figures.length > 0 && (
          <Button icon={<Users />} onClick={() => setShowSpeakers((s) => !s)} aria-expanded={showSpeakers}>
            {showSpeakers ? t("meetings.hideSpeakers") : t("meetings.showSpeakers")}
          </Button>
        )}
        <Button icon={<Smile />} onClick={() => setSize(SIZES[(SIZES.indexOf(size) + 1) % SIZES.length]!)}>
          {t("meetings.textSize", { size: t(SIZE_KEYS[size]) })}
        </Button>
        {live && <span className="meeting-muted" data-live-state={live.connected ? "connected" : "disconnected"}>{live.error ?? (live.connected ? t("meetings.liveConnected") : t("meetings.liveReconnecting"))}</span>}
      </div>
      {showSpeakers && (
        <ul className="meeting-speakers" aria-label={t("meetings.speakersLabel")}>
          {figures.map((f) => (
            <li key={f.id}>
              <button
                type="button"
                className="meeting-link"
                aria-pressed={!hidden.has(f.id)}
                onClick={() =>
                  setHidden((h) => {
                    const next = new Set(h);
                    if (next.has(f.id)) next.delete(f.id);
                    else next.add(f.id);
                    return next;
                  })
                }
              >
                <span className="meeting-dot" style={{ background: f.color }} aria-hidden="true" />
                {labels[f.id] || f.name} · {Math.round(f.share * 100)}%
              </button>
            </li>
          ))}
        </ul>
      )}
      <div ref={scroller} className="meeting-lines" role="list" aria-label={t("meetings.transcriptLines")} tabIndex={0} data-transcript-lines>
        <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
          {virtualizer.getVirtualItems().map((row) => (
            <div key={row.key} role="listitem" data-index={row.index} ref={virtualizer.measureElement} className="meeting-line-row" style={{ transform: `translateY(${row.start}px)` }}>
              {renderLine(shown[row.index]!)}
            </div>
          ))}
        </div>
      </div>
      {!follow && (
        <Button icon={<ArrowDown />} size="sm" onClick={() => setFollow(true)}>
          {t("meetings.resumeScroll")}
        </Button>
      )}
    </div>
  );
}
