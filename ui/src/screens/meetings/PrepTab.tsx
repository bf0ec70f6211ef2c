import { useTranslation } from "react-i18next";
import { Badge } from "../../components";
import { formatDate, formatMoney, formatRelativeTime, formatTime, initials } from "../../lib/format";
import { participantName, prepActivity, prepDeals, prepTasks } from "./detail";
import type { MeetingRecord } from "./record";
import "../../i18n/chunkTexts/meetings";

const str = (v: unknown) => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");

function Card({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="meeting-card">
      <h3 className="meeting-card-title">{title}</h3>
      {children}
    </section>
  );
}

export function PrepTab({ meeting }: { meeting: MeetingRecord }) {
  const { t } = useTranslation();
  const accounts = Object.values(meeting.prep?.accounts ?? {});
  const tasks = prepTasks(meeting);
  const deals = prepDeals(meeting);
  const activity = prepActivity(meeting);
  const names = meeting.participants.map(participantName).filter(Boolean);
  const start = meeting.startTime ? Number(meeting.startTime) : null;
  const range = start
    ? `${formatDate(start, { year: true })}, ${formatTime(start)}${meeting.endTime ? ` – ${formatTime(Number(meeting.endTime))}` : ""}`
    : "";
  return (
    <div className="meeting-prep">
      {(meeting.rawStatus === "upcoming" || meeting.rawStatus === "scheduled" || meeting.status === "upcoming") && (
        <p className="meeting-banner" role="note">
          {t("meetings.prepBanner")}
        </p>
      )}
      <header className="meeting-prep-head">
        <h2 className="meeting-card-title">{meeting.title || t("meetings.untitled")}</h2>
        {range && <p className="meeting-muted">{range}</p>}
        {names.length > 0 && <p className="meeting-muted">{names.join(", ")}</p>}
        {accounts.length > 0 && (
          <p className="meeting-muted">
            {t("meetings.linkedAccounts", { count: accounts.length })}
            {deals.length > 0 && t("meetings.linkedDeals", { count: deals.length })}
          </p>
        )}
      </header>
      <div className="meeting-card-grid">
        {meeting.description && (
          <Card title={t("meetings.agenda")}>
            <p className="meeting-pre">{meeting.description}</p>
          </Card>
        )}
        <Card title={t("meetings.talkingPoints")}>
          <p className="meeting-muted">{t("meetings.noTalkingPoints")}</p>
        </Card>
        <Card title={t("meetings.openTasks")}>
          {tasks.length === 0 ? (
            <p className="meeting-muted">{t("meetings.noTasks")}</p>
          ) : (
            <ul className="meeting-plain-list">
              {tasks.map((task, i) => (
                <li key={i}>
                  <span>{str(task.name) || str(task.title)}</span>
                  <Badge>{initials(str(task.assignee))}</Badge>
                  <span className="meeting-muted">{formatRelativeTime(task.createdAt as string | number | undefined)}</span>
                </li>
              ))}
            </ul>
          )}
        </Card>
        <Card title={t("meetings.participantsCard")}>
          <p className="meeting-label">{t("meetings.internal", { count: names.length })}</p>
          <ul className="meeting-plain-list">
            {names.map((n, i) => (
              <li key={i}>{n}</li>
            ))}
          </ul>
        </Card>
        {accounts.length > 0 && (
          <Card title={t("meetings.accountsCard")}>
            <ul className="meeting-plain-list">
              {accounts.map((a, i) => (
                <li key={i}>{a.name}</li>
              ))}
            </ul>
          </Card>
        )}
        <Card title={t("meetings.dealsCard")}>
          {deals.length === 0 ? (
            <p className="meeting-muted">{t("meetings.noDeals")}</p>
          ) : (
            <ul className="meeting-plain-list">
              {deals.map(({ account, deal }, i) => (
                <li key={i}>
                  <span className="meeting-muted">{account}</span>
                  <span>{str(deal.name)}</span>
                  {typeof deal.value === "number" && <span>{formatMoney(deal.value)}</span>}
                  {str(deal.stage) && <Badge tone="accent">{str(deal.stage)}</Badge>}
                </li>
              ))}
            </ul>
          )}
        </Card>
        <Card title={t("meetings.activityCard")}>
          {activity.length === 0 ? (
            <p className="meeting-muted">{t("meetings.noActivity")}</p>
          ) : (
            <ul className="meeting-plain-list">
              {activity.map((a, i) => (
                <li key={i}>
                  <span>{str(a.eventTitle)}</span>
                  <span className="meeting-muted">{formatRelativeTime(a.timestamp as string | number | undefined)}</span>
                </li>
              ))}
            </ul>
          )}
        </Card>
      </div>
    </div>
  );
}
