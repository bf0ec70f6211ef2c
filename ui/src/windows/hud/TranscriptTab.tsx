import { useTranslation } from "react-i18next";
import { formatElapsed, type TranscriptLine } from "../../features/recording/transcript";
import { useFollowedList } from "../../features/recording/followedList";
import { SpeakerName } from "../../features/recording/SpeakerName";
import { hudLineLabel } from "./hudSession";
import "../../i18n/chunkTexts/overlay";

function Label({ line, label, onRename, onEditStart }: { line: TranscriptLine; label: string; onRename(id: string, name: string): void; onEditStart(): void }) {
  const { t } = useTranslation();
  if (line.source !== "speaker" || line.speaker === null) return <span className="hud-line-label">{label}</span>;
  const speaker = line.speaker;
  return (
    <SpeakerName
      label={label}
      fieldLabel={t("overlay.rename")}
      className="hud-line-label"
      fieldClassName="hud-line-label-input"
      onEditStart={onEditStart}
      onRename={(name) => onRename(speaker, name)}
    />
  );
}

// The hud's copy of the live transcript: remote voices on the start side, the room on the end
// side. Virtualised like the main window's list, since a long meeting has thousands of lines.
export function TranscriptTab(props: {
  lines: TranscriptLine[];
  labels: Record<string, string>;
  onRename(speakerId: string, name: string): void;
  onEditStart(): void;
}) {
  const { t } = useTranslation();
  const { scroller, follow, setFollow, virtualizer } = useFollowedList(props.lines, { estimateSize: 52, overscan: 6 });

  return (
    <section className="hud-transcript" data-tab-content="transcript">
      <p className="hud-legend">
        <span className="hud-mark-virtual" aria-hidden /> {t("overlay.virtual")} <span aria-hidden>·</span>{" "}
        <span className="hud-mark-room" aria-hidden /> {t("overlay.inRoom")}
        <span className="hud-hint">{t("overlay.renameHint")}</span>
      </p>
      <div ref={scroller} className="hud-transcript-list" data-transcript-list>
        {props.lines.length === 0 && <p className="hud-empty">{t("overlay.waiting")}</p>}
        <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
          {virtualizer.getVirtualItems().map((item) => {
            const line = props.lines[item.index]!;
            return (
              <div
                key={item.key}
                data-index={item.index}
                ref={virtualizer.measureElement}
                style={{ position: "absolute", top: 0, left: 0, width: "100%", transform: `translateY(${item.start}px)` }}
              >
                <div className="hud-line" data-source={line.source} data-confirmed={line.isConfirmed} data-line-id={line.id}>
                  <div className="hud-line-meta">
                    <span className={line.source === "speaker" ? "hud-mark-virtual" : "hud-mark-room"} aria-hidden />
                    <Label line={line} label={hudLineLabel(line, props.labels)} onRename={props.onRename} onEditStart={props.onEditStart} />
                    <span className="hud-line-time">{formatElapsed(line.start_ms / 1000)}</span>
                  </div>
                  <p className="hud-line-text">{line.text}</p>
                </div>
              </div>
            );
          })}
        </div>
      </div>
      {!follow && (
        <button type="button" className="hud-scroll-to-bottom" onClick={() => setFollow(true)}>
          {t("overlay.scrollToBottom")}
        </button>
      )}
    </section>
  );
}
