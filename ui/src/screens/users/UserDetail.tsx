import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useParams } from "react-router";
import { useMe } from "../../api/account";
import { accountFromOverview, activityDays, contactAttribute, contactFromOverview, roleLabel } from "../../api/accountRecords";
import { accountOverviewQuery, cachedContact, contactActivityQuery, contactOverviewQuery, type ContactPage } from "../../api/accounts";
import { useScope } from "../../api/scope";
import { userTasksQuery } from "../../api/tasks";
import { Avatar, Badge, Button, EmptyState, PageHeader, Skeleton, Tabs } from "../../components";
import { formatDate, formatLastSeen, formatRelativeTime, MISSING, organizationTimeZone } from "../../lib/format";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { trackViewedOnce } from "../../lib/reporting/viewedOnce";
import "./users.css";
import "../../i18n/chunkTexts/crm";

export default function UserDetail() {
  const { t } = useTranslation();
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const scope = useScope();
  const me = useMe();
  const timezone = organizationTimeZone(me.data?.config as never);
  const queries = useQueryClient();
  const lists = ["users", "account-users", "deal-users"].flatMap((family) =>
    queries.getQueriesData<{ pages: ContactPage[] }>({ queryKey: ["desktop", family] }).flatMap(([, d]) => (d && Array.isArray(d.pages) ? [d] : [])),
  );
  const cached = cachedContact(lists, id);
  const overview = useQuery(contactOverviewQuery(scope, id, timezone));
  useEffect(() => trackViewedOnce(AnalyticsEvent.USER_VIEWED, "userId", id), [id]);

  const back = (
    <Button variant="ghost" icon={<ArrowLeft />} onClick={() => void navigate("/users")}>
      {t("crm.users.back")}
    </Button>
  );
  if (!cached && overview.data === undefined) {
    return (
      <section className="crm-screen" data-screen="screens.userDetail">
        {overview.isError || !scope.ready ? (
          <EmptyState title={t("crm.users.emptyTitle")} action={back} />
        ) : (
          <div role="status" aria-label={t("kit.loading")} className="crm-stack">
            <Skeleton shape="block" height="64px" />
            <Skeleton lines={4} />
          </div>
        )}
      </section>
    );
  }
  const contact = contactFromOverview(overview.data, cached, id);
  const name = contact.name || t("crm.users.emptyTitle");
  const role = roleLabel(contact.role, "detail");
  return (
    <section className="crm-screen" data-screen="screens.userDetail">
      {back}
      <PageHeader
        leading={<Avatar name={name} src={contact.pictureUrl || null} size="lg" />}
        title={name}
        actions={contact.role ? <Badge tone="accent">{role ? t(`crm.roles.${role}`) : contact.role}</Badge> : undefined}
      />
      <Tabs
        className="crm-tabs"
        label={name}
        onValueChange={(tab) => track(AnalyticsEvent.VIEW_CHANGED, { screen: "user", tab })}
        tabs={[
          { value: "overview", label: t("crm.tabs.overview"), content: <Overview overview={overview.data} contact={contact} timezone={timezone} /> },
          { value: "activity", label: t("crm.tabs.activity"), content: <Activity userId={id} lastSeen={contact.lastSeen} timezone={timezone} /> },
          { value: "tasks", label: t("crm.tabs.tasks"), content: <Tasks contactId={id} /> },
        ]}
      />
    </section>
  );
}

function Overview({ overview, contact, timezone }: { overview: unknown; contact: ReturnType<typeof contactFromOverview>; timezone: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const scope = useScope();
  const hasAccount = contact.accountId !== "" && contact.accountId !== "0" && !/^account-\d+$/.test(contact.accountId);
  const account = useQuery({ ...accountOverviewQuery(scope, contact.accountId, timezone), enabled: scope.ready && hasAccount });
  const a = (...n: string[]) => contactAttribute(overview, n);
  const card = hasAccount ? accountFromOverview(account.data, undefined, contact.accountId) : null;
  return (
    <div className="crm-stack">
      <dl className="crm-facts">
        <dt>{t("crm.users.email")}</dt>
        <dd>{a("Email", "email") || contact.email || MISSING}</dd>
        <dt>{t("crm.users.phone")}</dt>
        <dd>{a("Phone number", "phone", "phone_number", "primary_contact_number") || contact.phone || MISSING}</dd>
        <dt>{t("crm.users.linkedin")}</dt>
        <dd>{a("LinkedIn", "linkedin_profile") || contact.linkedin || MISSING}</dd>
      </dl>
      {card && (
        <button type="button" className="crm-card" onClick={() => void navigate(`/accounts/${encodeURIComponent(contact.accountId)}`)}>
          <Avatar name={card.name || contact.accountName} src={card.logo || null} />
          <strong>{card.name === contact.accountId && contact.accountName ? contact.accountName : card.name}</strong>
          <span className="crm-muted">{card.domain}</span>
          <Badge>{t(`crm.intent.${card.intentTrend}`)}</Badge>
        </button>
      )}
    </div>
  );
}

function Activity({ userId, lastSeen, timezone }: { userId: string; lastSeen: string; timezone: string }) {
  const { t } = useTranslation();
  const scope = useScope();
  const activity = useQuery(contactActivityQuery(scope, userId, timezone));
  const days = activity.data === undefined ? null : activityDays(activity.data);
  return (
    <div className="crm-stack">
      <dl className="crm-facts">
        <dt>{t("crm.users.lastSeen")}</dt>
        <dd>{lastSeen ? formatLastSeen(lastSeen) : MISSING}</dd>
      </dl>
      {days === null ? (
        <Skeleton lines={3} />
      ) : days.length === 0 ? (
        <EmptyState title={t("crm.noActivity")} />
      ) : (
        days.map((d) => (
          <section key={d.day} className="crm-card">
            <h3>{formatDate(d.day, { day: "numeric", month: "short", year: "numeric", timeZone: timezone })}</h3>
            <ul>
              {d.users.flatMap((u) => u.events).map((e, i) => (
                <li key={i}>
                  {e.title || MISSING} <span className="crm-muted">{formatRelativeTime(e.at)}</span>
                </li>
              ))}
            </ul>
          </section>
        ))
      )}
    </div>
  );
}

function Tasks({ contactId }: { contactId: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const scope = useScope();
  const tasks = useQuery(userTasksQuery(scope, contactId));
  if (tasks.data === undefined) return <Skeleton lines={3} />;
  if (tasks.data.length === 0) return <EmptyState title={t("crm.users.noTasks")} />;
  return (
    <div className="crm-stack">
      {tasks.data.map((task) => (
        <button type="button" key={task.id} className="crm-row" onClick={() => void navigate(`/tasks/${encodeURIComponent(task.id)}`)}>
          <span className="crm-row-main">
            <span className="crm-row-title">{task.title}</span>
            <span className="crm-muted">{[t(`crm.tasks.types.${task.type}`), task.dueLabel, task.assignee].filter(Boolean).join(" · ")}</span>
          </span>
          <Badge>{t(`crm.tasks.${task.dueGroup}`)}</Badge>
        </button>
      ))}
    </div>
  );
}
