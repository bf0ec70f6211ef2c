import { useTranslation } from "react-i18next";
import { useFollowedList } from "./followedList";
import { SpeakerName } from "./SpeakerName";
import { formatElapsed, lineLabel, type TranscriptLine } from "./transcript";
import type { TextSize } from "./controller";
import { ArrowDown, CaseSensitive } from "lucide-react";
import { Button } from "../../components/Button";
import { IconButton } from "../../components/IconButton";
import "../../i18n/chunkTexts/recording";

function Line({ line, labels, onRename }: { line: TranscriptLine; labels: Record<string, string>; onRename(id: string, name: string): void }) {
  const { t } = useTranslation();
  const label = lineLabel(line, labels);
  const speaker = line.source === "speaker" ? line.speaker : null;
  return (
    <div className="transcript-line" data-source={line.source} data-confirmed={line.isConfirmed} data-line-id={line.id}>
      <div className="transcript-meta">
        {speaker !== null ? (
          <SpeakerName label={label ?? ""} fieldLabel={t("recording.rename")} className="transcript-label" onRename={(name) => onRename(speaker, name)} />
        ) : (
          label && <span className="transcript-label">{label}</span>
        )}
        <span aria-hidden> – </span>
        <span className="transcript-time">{formatElapsed(line.start_ms / 1000)}</span>
      </div>
      <p className="transcript-text">{line.text}</p>
    </div>
  );
}

// A two-hour meeting has thousands of lines; only those in view are in the document.
export function TranscriptView(props: {
  lines: TranscriptLine[];
  labels: Record<string, string>;
  enabled: boolean;
  textSize: TextSize;
  onToggle(on: boolean): void;
  onCycleSize(): void;
  onRename(speakerId: string, name: string): void;
}) {
  const { t } = useTranslation();
  const { scroller, follow, setFollow, virtualizer } = useFollowedList(props.lines, { estimateSize: 56, overscan: 8 });

  return (
    <section className="transcript" data-text-size={props.textSize} aria-label={t("recording.liveTranscription")}>
      <header className="transcript-header">
        <h3>{t("recording.liveTranscription")}</h3>
        <label>
          <input type="checkbox" role="switch" checked={props.enabled} onChange={(e) => props.onToggle(e.currentTarget.checked)} />
          <span className="sr-only">{t("recording.showTranscript")}</span>
        </label>
        <IconButton size="sm" label={t("recording.textSize")} icon={<CaseSensitive />} onClick={props.onCycleSize} />
      </header>
      {!props.enabled ? (
        <p className="transcript-empty">{t("recording.transcriptionPaused")}</p>
      ) : props.lines.length === 0 ? (
        <p className="transcript-empty">{t("recording.waiting")}</p>
      ) : (
        <div ref={scroller} className="transcript-scroller" data-transcript-list style={{ overflowY: "auto", height: "60vh", minHeight: 240 }}>
          <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
            {virtualizer.getVirtualItems().map((item) => (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                style={{ position: "absolute", top: 0, left: 0, width: "100%", transform: `translateY(${item.start}px)` }}
              >
                <Line line={props.lines[item.index]!} labels={props.labels} onRename={props.onRename} />
              </div>
            ))}
          </div>
        </div>
      )}
      {props.enabled && !follow && (
        <Button size="sm" className="scroll-to-bottom" icon={<ArrowDown />} onClick={() => setFollow(true)}>
          {t("recording.scrollToBottom")}
        </Button>
      )}
    </section>
  );
}
