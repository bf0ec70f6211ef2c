import { useTranslation } from "react-i18next";
import { Badge, type BadgeTone } from "../../components";
import { avatarColor, formatTime, initials } from "../../lib/format";
import type { TextKey } from "../../i18n";
import { durationMinutes } from "./list";
import { statusTone, type MeetingRecord, type StatusTone } from "./record";
import "../../i18n/chunkTexts/meetings";

const TONE_TEXT: Partial<Record<StatusTone, TextKey>> = {
  live: "meetings.statusLive",
  in_progress: "meetings.statusInProgress",
  upcoming: "meetings.statusUpcoming",
  scheduled: "meetings.statusScheduled",
  recorded: "meetings.statusRecorded",
  completed: "meetings.statusCompleted",
  recording: "meetings.statusRecording",
  canceled: "meetings.statusCanceled",
  skipped: "meetings.statusSkipped",
};
const BADGE_TONE: Record<StatusTone, BadgeTone> = {
  live: "danger",
  in_progress: "danger",
  upcoming: "accent",
  scheduled: "accent",
  recorded: "neutral",
  completed: "success",
  recording: "warning",
  canceled: "neutral",
  skipped: "neutral",
  unknown: "neutral",
};

// `forced` is the section's own status ("In progress" under Live Now, "Scheduled" under upcoming).
export function MeetingRow({ meeting, forced, onOpen }: { meeting: MeetingRecord; forced?: StatusTone; onOpen(): void }) {
  const { t } = useTranslation();
  const tone = forced ?? statusTone(meeting.rawStatus || "recorded");
  const text = TONE_TEXT[tone];
  // Without a creator the colour still tells meetings apart; an id's first letters are no initials.
  const creator = meeting.createdBy?.name || "";
  const colour = avatarColor(creator || meeting.id);
  const minutes = durationMinutes(meeting);
  const count = meeting.participants.length;
  const meta = [
    meeting.startTime ? formatTime(Number(meeting.startTime)) : "",
    minutes !== null ? t("meetings.minutes", { count: minutes }) : "",
    count === 0 ? t("meetings.noParticipants") : t("meetings.participants", { count }),
  ].filter(Boolean);
  return (
    <button type="button" className="meeting-row" onClick={onOpen} data-meeting-id={meeting.id}>
      <span className="meeting-initials" style={{ background: colour.background, color: colour.color }} aria-hidden="true" title={creator || undefined}>
        {initials(creator)}
      </span>
      <span className="meeting-row-main">
        <span className="meeting-row-title">{meeting.title || t("meetings.untitled")}</span>
        <span className="meeting-row-meta">{meta.join(" · ")}</span>
      </span>
      <Badge tone={BADGE_TONE[tone]}>{text ? t(text) : meeting.statusDisplay}</Badge>
    </button>
  );
}
