import { useInfiniteQuery, useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useLocation, useNavigate, useParams } from "react-router";
import { useMe } from "../../api/account";
import { accountFromOverview, activityDays, type ContactSummary } from "../../api/accountRecords";
import { accountOverviewQuery, dealUsersQuery } from "../../api/accounts";
import { cachedDeal, dealActivityQuery, dealDetailQuery } from "../../api/deals";
import type { DealSummary } from "../../api/dealRecords";
import { useScope } from "../../api/scope";
import { dealTasksQuery } from "../../api/tasks";
import { joinBuckets, type TaskItem } from "../../api/taskRecords";
import { Avatar, Badge, Button, EmptyState, PageHeader, QueryState, RadioGroup, Select, Skeleton, Tabs, type BadgeTone } from "../../components";
import { formatDayLabel, formatMoney, formatTime, MISSING, organizationTimeZone } from "../../lib/format";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { trackViewedOnce } from "../../lib/reporting/viewedOnce";
import { TaskRow } from "../tasks/TaskRow";
import { useTaskToggle } from "../tasks/useTaskToggle";
import { useDealName } from "./dealTexts";
import { useDealMove, usePipeline } from "./useDeals";
import "../tasks/tasks.css";
import "./deals.css";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";
import "../../components/ListPage.css";

const priorityTone = (p: DealSummary["dealPriority"]): BadgeTone => (p === "urgent" || p === "high" ? "danger" : p === "medium" ? "warning" : "neutral");

export default function DealDetail() {
  const { t } = useTranslation();
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const scope = useScope();
  const queries = useQueryClient();
  const pipeline = usePipeline();
  const detail = useQuery(dealDetailQuery(scope, id));
  const dealName = useDealName();
  const { move, shown } = useDealMove(detail.data);
  useEffect(() => {
    trackViewedOnce(AnalyticsEvent.DEAL_VIEWED, "dealId", id);
  }, [id]);
  const base = detail.data ?? cachedDeal(queries, scope, id);
  const back = (
    <Button variant="ghost" icon={<ArrowLeft />} onClick={() => void navigate("/deals")}>
      {t("crm.deals.back")}
    </Button>
  );
  if (!base) {
    return (
      <section className="kit-page" data-screen="screens.dealDetail">
        {back}
        {detail.isPending && scope.ready ? <Skeleton lines={4} /> : <EmptyState title={t("crm.deals.notFound")} />}
      </section>
    );
  }
  const [deal] = shown([base]);
  const name = dealName(deal);
  return (
    <section className="kit-page" data-screen="screens.dealDetail">
      {back}
      <PageHeader title={name} description={`${deal.stage} · ${deal.value === null ? t("crm.deals.noValue") : formatMoney(deal.value)}`} />
      <RadioGroup
        aria-label={t("crm.deals.stageBar")}
        orientation="horizontal"
        value={deal.stage}
        onValueChange={(stage) => void move(deal, stage)}
        options={pipeline.map((s) => ({ value: s.name, label: s.name }))}
      />
      <Tabs
        className="kit-fill-tabs"
        label={name}
        onValueChange={(tab) => track(AnalyticsEvent.VIEW_CHANGED, { screen: "deal", view: tab, path: pathname })}
        tabs={[
          { value: "overview", label: t("crm.tabs.overview"), content: <Overview deal={deal} /> },
          { value: "activity", label: t("crm.tabs.activity"), content: <Activity dealId={deal.id} /> },
          { value: "users", label: t("crm.tabs.users"), content: <Users deal={deal} /> },
          { value: "tasks", label: t("crm.tabs.tasks"), content: <Tasks dealId={deal.id} /> },
        ]}
      />
    </section>
  );
}

function Overview({ deal }: { deal: DealSummary }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const scope = useScope();
  const me = useMe();
  const timezone = organizationTimeZone(me.data?.config as never);
  const account = useQuery({ ...accountOverviewQuery(scope, deal.accountId, timezone), enabled: scope.ready && deal.accountId !== "" });
  const card = account.data ? accountFromOverview(account.data, undefined, deal.accountId) : null;
  const accountName = (card?.named ? card.name : "") || deal.accountName || t("crm.unknownAccount");
  return (
    <div className="kit-stack">
      <dl className="kit-facts">
        <dt>{t("crm.deals.closeDate")}</dt>
        <dd>{deal.closeDate || MISSING}</dd>
        <dt>{t("crm.deals.priority")}</dt>
        <dd>{deal.dealPriority ? <Badge tone={priorityTone(deal.dealPriority)}>{t(`crm.deals.priorities.${deal.dealPriority}`)}</Badge> : MISSING}</dd>
        <dt>{t("crm.deals.owner")}</dt>
        <dd>{deal.ownerName || deal.owner || t("crm.unassigned")}</dd>
        <dt>{t("crm.deals.type")}</dt>
        <dd>{deal.dealType ? t(`crm.deals.types.${deal.dealType}`) : MISSING}</dd>
        <dt>{t("crm.deals.tags")}</dt>
        <dd>{deal.tags.length ? deal.tags.map((tag) => <Badge key={tag}>{tag}</Badge>) : MISSING}</dd>
      </dl>
      {deal.accountId && (
        <button type="button" className="kit-card" onClick={() => void navigate(`/accounts/${encodeURIComponent(deal.accountId)}`)}>
          <Avatar name={accountName} src={card?.logo || null} colorKey={`account:${deal.accountId}`} />
          <strong>{accountName}</strong>
          {card && <Badge>{t(`crm.intent.${card.intentTrend}`)}</Badge>}
        </button>
      )}
      <div className="kit-card">
        <Avatar name={deal.ownerName || deal.owner || t("crm.unassigned")} src={deal.ownerPictureUrl || null} />
        <strong>{deal.ownerName || deal.owner || t("crm.unassigned")}</strong>
      </div>
    </div>
  );
}

function Activity({ dealId }: { dealId: string }) {
  const { t } = useTranslation();
  const scope = useScope();
  const me = useMe();
  const timezone = organizationTimeZone(me.data?.config as never);
  const [days, setDays] = useState("30");
  const activity = useQuery(dealActivityQuery(scope, dealId, Number(days), timezone));
  return (
    <div className="kit-stack">
      <Select
        aria-label={t("crm.deals.range")}
        value={days}
        onValueChange={setDays}
        options={[
          { value: "7", label: t("crm.deals.last7") },
          { value: "30", label: t("crm.deals.last30") },
          { value: "90", label: t("crm.deals.last90") },
        ]}
      />
      <QueryState query={activity}>{(data) => <ActivityDays data={data} timezone={timezone} />}</QueryState>
    </div>
  );
}

function ActivityDays({ data, timezone }: { data: unknown; timezone: string }) {
  const { t } = useTranslation();
  const list = activityDays(data);
  if (list.length === 0) return <EmptyState title={t("crm.noActivity")} />;
  return list.map((d) => (
    <section className="kit-card" key={d.day}>
      <h3>{formatDayLabel(d.day, timezone)}</h3>
      {d.users.map((u) => (
        <div key={u.id}>
          <strong>{u.name || t("crm.unknownUser")}</strong>
          <ul>
            {u.events.map((e, k) => (
              <li key={k}>
                {e.title || t("crm.tabs.activity")} <span className="kit-muted">{formatTime(e.at)}</span> {e.details}
              </li>
            ))}
          </ul>
        </div>
      ))}
    </section>
  ));
}

function Users({ deal }: { deal: DealSummary }) {
  const scope = useScope();
  const users = useInfiniteQuery(dealUsersQuery(scope, deal.id, deal.accountId));
  return <QueryState query={users}>{(data) => <UserRows contacts={data.pages.flatMap((p) => p.contacts)} users={users} />}</QueryState>;
}

function UserRows({ contacts, users }: { contacts: ContactSummary[]; users: { hasNextPage: boolean; isFetchingNextPage: boolean; fetchNextPage(): unknown } }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  if (contacts.length === 0) return <EmptyState title={t("crm.accounts.noUsers")} />;
  return (
    <div className="kit-stack">
      {contacts.map((c) => (
        <button type="button" key={c.id} className="kit-list-row" onClick={() => void navigate(`/users/${encodeURIComponent(c.id)}`)}>
          <Avatar name={c.user || t("crm.unknownUser")} src={c.pictureUrl || null} colorKey={`user:${c.id}`} />
          <span className="kit-list-row-title">{c.user || t("crm.unknownUser")}</span>
        </button>
      ))}
      {users.hasNextPage && (
        <Button busy={users.isFetchingNextPage} onClick={() => void users.fetchNextPage()}>
          {t("crm.loadMore")}
        </Button>
      )}
    </div>
  );
}

function Tasks({ dealId }: { dealId: string }) {
  const scope = useScope();
  const tasks = useQuery(dealTasksQuery(scope, dealId));
  return <QueryState query={tasks}>{(list) => <TaskRows tasks={list} />}</QueryState>;
}

function TaskRows({ tasks }: { tasks: TaskItem[] }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { toggle, overrides } = useTaskToggle();
  const shown = useMemo(() => joinBuckets([tasks], overrides), [tasks, overrides]);
  if (shown.length === 0) return <EmptyState title={t("crm.users.noTasks")} />;
  return (
    <div className="kit-stack" role="list" aria-label={t("crm.tabs.tasks")}>
      {shown.map((task) => (
        <div role="listitem" key={task.id}>
          <TaskRow task={task} onOpen={(id) => void navigate(`/tasks/${encodeURIComponent(id)}`)} onToggle={toggle} />
        </div>
      ))}
    </div>
  );
}
