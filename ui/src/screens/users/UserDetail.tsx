import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate, useParams } from "react-router";
import { useMe } from "../../api/account";
import { accountFromOverview, activityDays, contactAttribute, dayEvents, contactFromOverview, roleLabel } from "../../api/accountRecords";
import { accountOverviewQuery, cachedContact, contactActivityQuery, contactOverviewQuery, type ContactPage } from "../../api/accounts";
import { keys } from "../../api/keys";
import { useScope } from "../../api/scope";
import { userTasksQuery } from "../../api/tasks";
import type { TaskItem } from "../../api/taskRecords";
import { Avatar, Badge, Button, EmptyState, PageHeader, QueryState, Skeleton, Tabs } from "../../components";
import { formatDayLabel, formatLastSeen, formatRelativeTime, MISSING, organizationTimeZone } from "../../lib/format";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { trackViewedOnce } from "../../lib/reporting/viewedOnce";
import { shownDue, shownTitle, useTaskTexts } from "../tasks/taskTexts";
import { ContactInsights } from "./ContactInsights";
import "./users.css";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";
import "../../components/ListPage.css";

export default function UserDetail() {
  const { t } = useTranslation();
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const scope = useScope();
  const me = useMe();
  const timezone = organizationTimeZone(me.data?.config as never);
  const queries = useQueryClient();
  const lists = [keys.crm.userLists(), keys.crm.accountUserLists(), keys.crm.dealUserLists()].flatMap((family) =>
    queries.getQueriesData<{ pages: ContactPage[] }>({ queryKey: family }).flatMap(([, d]) => (d && Array.isArray(d.pages) ? [d] : [])),
  );
  const cached = cachedContact(lists, id);
  const overview = useQuery(contactOverviewQuery(scope, id, timezone));
  useEffect(() => {
    trackViewedOnce(AnalyticsEvent.USER_VIEWED, "userId", id);
  }, [id]);

  const back = (
    <Button variant="ghost" icon={<ArrowLeft />} onClick={() => void navigate("/users")}>
      {t("crm.users.back")}
    </Button>
  );
  if (!cached && overview.data === undefined) {
    return (
      <section className="kit-page" data-screen="screens.userDetail">
        {overview.isError || !scope.ready ? (
          <EmptyState title={t("crm.users.emptyTitle")} action={back} />
        ) : (
          <div role="status" aria-label={t("kit.loading")} className="kit-stack">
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
    <section className="kit-page" data-screen="screens.userDetail">
      {back}
      <PageHeader
        leading={<Avatar name={name} src={contact.pictureUrl || null} size="lg" colorKey={`user:${id}`} />}
        title={name}
        actions={contact.role ? <Badge tone="accent">{role ? t(`crm.roles.${role}`) : contact.role}</Badge> : undefined}
      />
      <Tabs
        className="kit-fill-tabs"
        label={name}
        onValueChange={(tab) => track(AnalyticsEvent.VIEW_CHANGED, { screen: "user", view: tab, path: pathname })}
        tabs={[
          { value: "overview", label: t("crm.tabs.overview"), content: (
              <>
                <Overview overview={overview.data} contact={contact} timezone={timezone} />
                <ContactInsights userId={id} timezone={timezone} />
              </>
            ),
          },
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
  const hasAccount = contact.hasAccount;
  const account = useQuery({ ...accountOverviewQuery(scope, contact.accountId, timezone), enabled: scope.ready && hasAccount });
  const a = (...n: string[]) => contactAttribute(overview, n);
  const card = hasAccount ? accountFromOverview(account.data, undefined, contact.accountId) : null;
  return (
    <div className="kit-stack">
      <dl className="kit-facts">
        <dt>{t("crm.users.email")}</dt>
        <dd>{a("Email", "email") || contact.email || MISSING}</dd>
        <dt>{t("crm.users.phone")}</dt>
        <dd>{a("Phone number", "phone", "phone_number", "primary_contact_number") || contact.phone || MISSING}</dd>
        <dt>{t("crm.users.linkedin")}</dt>
        <dd>{a("LinkedIn", "linkedin_profile") || contact.linkedin || MISSING}</dd>
      </dl>
      {card && (
        <button type="button" className="kit-card" onClick={() => void navigate(`/accounts/${encodeURIComponent(contact.accountId)}`)}>
          <Avatar name={card.name || contact.accountName} src={card.logo || null} colorKey={`account:${contact.accountId}`} />
          <strong>{!card.named && contact.accountName ? contact.accountName : card.name}</strong>
          <span className="kit-muted">{card.domain}</span>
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
  return (
    <div className="kit-stack">
      <dl className="kit-facts">
        <dt>{t("crm.users.lastSeen")}</dt>
        <dd>{lastSeen ? formatLastSeen(lastSeen) : MISSING}</dd>
      </dl>
      <QueryState query={activity}>{(data) => <ActivityDays data={data} timezone={timezone} />}</QueryState>
    </div>
  );
}

function ActivityDays({ data, timezone }: { data: unknown; timezone: string }) {
  const { t } = useTranslation();
  const days = activityDays(data);
  if (days.length === 0) return <EmptyState title={t("crm.noActivity")} />;
  return days.map((d) => (
    <section key={d.day} className="kit-card">
      <h3>{formatDayLabel(d.day, timezone)}</h3>
      <ul>
        {dayEvents(d).map((e, i) => (
          <li key={i}>
            {e.title || MISSING} <span className="kit-muted">{formatRelativeTime(e.at)}</span>
          </li>
        ))}
      </ul>
    </section>
  ));
}

function Tasks({ contactId }: { contactId: string }) {
  const scope = useScope();
  const tasks = useQuery(userTasksQuery(scope, contactId));
  return <QueryState query={tasks}>{(list) => <TaskRows tasks={list} />}</QueryState>;
}

function TaskRows({ tasks }: { tasks: TaskItem[] }) {
  const { t } = useTranslation();
  const texts = useTaskTexts();
  const navigate = useNavigate();
  if (tasks.length === 0) return <EmptyState title={t("crm.users.noTasks")} />;
  return (
    <div className="kit-stack">
      {tasks.map((task) => (
        <button type="button" key={task.id} className="kit-list-row" onClick={() => void navigate(`/tasks/${encodeURIComponent(task.id)}`)}>
          <span className="kit-list-row-main">
            <span className="kit-list-row-title">{shownTitle(task, texts)}</span>
            <span className="kit-muted">{[t(`crm.tasks.types.${task.type}`), shownDue(task, texts), task.assignee].filter(Boolean).join(" · ")}</span>
          </span>
          <Badge>{t(`crm.tasks.${task.dueGroup}`)}</Badge>
        </button>
      ))}
    </div>
  );
}
