import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components";
import { summaryBlocks } from "./detail";
import type { MeetingRecord } from "./record";
import "../../i18n/chunkTexts/meetings";

// Every text of a summary is shown as text: HTML values were read into lines beforehand.
export function SummaryTab({ meeting }: { meeting: MeetingRecord }) {
  const { t } = useTranslation();
  const blocks = summaryBlocks(meeting);
  if (blocks && blocks.length > 0) {
    return (
      <div className="meeting-summary">
        {blocks.map((b) =>
          b.kind === "lines" && b.key.startsWith("general:") && meeting.summaryStructured?.summaries ? (
            <section key={b.key} className="meeting-card">
              <h3 className="meeting-card-title">{b.title}</h3>
              {b.lines.map((l, i) => (
                <p key={i}>{l}</p>
              ))}
            </section>
          ) : (
            <details key={b.key} className="meeting-card meeting-collapsible">
              <summary className="meeting-card-title">{b.title}</summary>
              {b.kind === "lines" ? (
                b.lines.map((l, i) => <p key={i}>{l}</p>)
              ) : (
                <ol className="meeting-timeline">
                  {b.items.map((item, i) => (
                    <li key={i}>
                      <span className="meeting-muted meeting-time">{item.time}</span>
                      <div>
                        <strong>{item.title}</strong>
                        {item.description && <p className="meeting-pre">{item.description}</p>}
                      </div>
                    </li>
                  ))}
                </ol>
              )}
            </details>
          ),
        )}
      </div>
    );
  }
  if (meeting.summary) return <p className="meeting-card meeting-pre">{meeting.summary}</p>;
  return <EmptyState title={t("meetings.noSummary")} />;
}
