import { useQueries } from "@tanstack/react-query";
import { useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { useScope } from "../../api/scope";
import { taskBucketQuery } from "../../api/tasks";
import { joinBuckets, TASK_BUCKETS, taskSections } from "../../api/taskRecords";
import { Badge } from "../../components/Badge";
import { EmptyState } from "../../components/EmptyState";
import { ErrorState } from "../../components/ErrorState";
import { PageHeader } from "../../components/PageHeader";
import { Skeleton } from "../../components/Skeleton";
import { Tabs } from "../../components/Tabs";
import { VirtualList } from "../../components/VirtualList";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { meetingPath } from "../meetings/list";
import { MeetingRow } from "../meetings/MeetingRow";
import type { MeetingRecord, StatusTone } from "../meetings/record";
import { useMeetingContext } from "../meetings/useMeetingContext";
import { useMeetingList } from "../meetings/useMeetingList";
import { useBoardDeals } from "../deals/useDeals";
import { TaskRow } from "../tasks/TaskRow";
import { useTaskToggle } from "../tasks/useTaskToggle";
import { HomeDeals } from "./HomeDeals";
import { activeDealsCount, meetingsTodayCount, overdueOpenCount, todaysMeetings, type HomeMeetings, type HomeTab } from "./homeReaders";
import "../meetings/meetings.css";
import "../tasks/tasks.css";
import "../deals/deals.css";
import "./home.css";
import "../../i18n/chunkTexts/meetings";
import "../../i18n/chunkTexts/crm";
import "../../i18n/chunkTexts/home";

// Every meeting of the summaries and of the first page, whoever holds it.
const ALL_MEETINGS = { scope: "all", filter: "all", search: "" } as const;

type Item = { kind: "heading"; key: string; text: string } | { kind: "row"; key: string; meeting: MeetingRecord; forced?: StatusTone };

function Loading({ rows, height }: { rows: number; height: string }) {
  const { t } = useTranslation();
  return (
    <div role="status" aria-busy="true" aria-label={t("kit.loading")} className="home-stack" data-query-state="loading">
      {Array.from({ length: rows }, (_, i) => (
        <Skeleton key={i} shape="block" height={height} />
      ))}
    </div>
  );
}

function MeetingsTab({ rows, loaded, failed, retrying, onRetry }: { rows: HomeMeetings; loaded: boolean; failed: boolean; retrying: boolean; onRetry(): void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const items = useMemo(() => {
    const out: Item[] = [];
    if (rows.live.length > 0) {
      out.push({ kind: "heading", key: "h-live", text: t("meetings.liveNow") });
      for (const m of rows.live) out.push({ kind: "row", key: `live-${m.id}`, meeting: m, forced: "in_progress" });
    }
    if (rows.upcoming.length > 0) {
      out.push({ kind: "heading", key: "h-upcoming", text: t("meetings.upcoming") });
      for (const m of rows.upcoming) out.push({ kind: "row", key: `up-${m.id}`, meeting: m, forced: "scheduled" });
    }
    for (const g of rows.groups) {
      out.push({ kind: "heading", key: `h-${g.date}`, text: g.date || t("meetings.noDate") });
      for (const m of g.meetings) out.push({ kind: "row", key: `m-${m.id}`, meeting: m });
    }
    return out;
  }, [rows, t]);
  if (!loaded && failed) return <ErrorState title={t("home.meetingsErrorTitle")} description={t("home.meetingsErrorText")} onRetry={onRetry} retrying={retrying} />;
  if (!loaded) return <Loading rows={4} height="48px" />;
  if (items.length === 0) return <EmptyState title={t("home.noMeetingsTitle")} description={t("home.noMeetingsText")} />;
  return (
    <VirtualList
      className="home-list"
      label={t("home.meetingsLabel")}
      items={items}
      estimateSize={56}
      measure
      getKey={(item) => item.key}
      renderItem={(item) =>
        item.kind === "heading" ? (
          <h2 className="meetings-section-title">{item.text}</h2>
        ) : (
          <MeetingRow meeting={item.meeting} forced={item.forced} onOpen={() => void navigate(meetingPath(item.meeting.id))} />
        )
      }
    />
  );
}

function useHomeTasks() {
  const scope = useScope();
  const { toggle, overrides } = useTaskToggle();
  const buckets = useQueries({ queries: TASK_BUCKETS.map((b) => taskBucketQuery(scope, b)) });
  const loaded = buckets.every((q) => q.data !== undefined);
  const failed = buckets.some((q) => q.data === undefined && q.isError);
  const sections = useMemo(() => (loaded ? taskSections(joinBuckets(buckets.map((q) => q.data!), overrides)) : []), [loaded, buckets, overrides]);
  const retry = () => buckets.filter((q) => q.isError).forEach((q) => void q.refetch());
  return { sections, loaded, failed, retry, retrying: buckets.some((q) => q.isFetching), toggle };
}

function TasksTab({ tasks }: { tasks: ReturnType<typeof useHomeTasks> }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  if (!tasks.loaded && tasks.failed) return <ErrorState title={t("crm.tasks.errorTitle")} description={t("crm.tasks.errorText")} onRetry={tasks.retry} retrying={tasks.retrying} />;
  if (!tasks.loaded) return <Loading rows={4} height="56px" />;
  if (tasks.sections.length === 0) return <EmptyState title={t("crm.tasks.emptyTitle")} description={t("crm.tasks.emptyText")} />;
  return (
    <div className="crm-stack home-tasks">
      {tasks.sections.map((s) => (
        <section key={s.group} className="task-section" aria-labelledby={`home-tasks-${s.group}`}>
          <h2 id={`home-tasks-${s.group}`}>
            {t(`crm.tasks.${s.group}`)} <Badge>{t("crm.tasks.openCount", { count: s.openCount })}</Badge>
          </h2>
          {s.tasks.map((task) => (
            <TaskRow key={task.id} task={task} onOpen={(id) => void navigate(`/tasks/${encodeURIComponent(id)}`)} onToggle={tasks.toggle} />
          ))}
        </section>
      ))}
    </div>
  );
}

function Figure({ label, value }: { label: string; value: number | null }) {
  return (
    <div className="home-figure">
      <dt>{label}</dt>
      <dd>{value === null ? <Skeleton width="2ch" /> : value}</dd>
    </div>
  );
}

export default function HomeScreen() {
  const { t } = useTranslation();
  const { scope, timezone } = useMeetingContext();
  const meetings = useMeetingList(scope, timezone, ALL_MEETINGS);
  const tasks = useHomeTasks();
  const board = useBoardDeals();
  const [tab, setTab] = useState<HomeTab>("meetings");
  // A press and the focus it brings both report the choice: one change is one event.
  const shown = useRef<HomeTab>("meetings");

  const now = Date.now();
  const rows = todaysMeetings(meetings.liveRows, meetings.upcomingRows, meetings.groups, now);
  const meetingsLoaded = meetings.list.data !== undefined;
  const choose = (next: string) => {
    if (next === shown.current) return;
    shown.current = next as HomeTab;
    setTab(next as HomeTab);
    track(AnalyticsEvent.VIEW_CHANGED, { screen: "home", view: next });
  };

  return (
    <section className="home-screen" data-screen="nav.home">
      <PageHeader title={t("home.title")} />
      <dl className="home-figures" aria-label={t("home.figures")}>
        <Figure label={t("home.meetingsToday")} value={meetingsLoaded ? meetingsTodayCount(rows) : null} />
        <Figure label={t("home.overdueTasks")} value={tasks.loaded ? overdueOpenCount(tasks.sections) : null} />
        <Figure label={t("home.activeDeals")} value={board.deals ? activeDealsCount(board.deals) : null} />
      </dl>
      <Tabs
        className="home-tabs"
        label={t("home.sections")}
        value={tab}
        onValueChange={choose}
        tabs={[
          {
            value: "meetings",
            label: t("home.tabMeetings"),
            content: (
              <MeetingsTab rows={rows} loaded={meetingsLoaded} failed={meetings.list.isError} retrying={meetings.list.isFetching} onRetry={() => void meetings.list.refetch()} />
            ),
          },
          { value: "tasks", label: t("home.tabTasks"), content: <TasksTab tasks={tasks} /> },
          {
            value: "deals",
            label: t("home.tabDeals"),
            content: <HomeDeals deals={board.deals} failed={board.query.isError} retrying={board.query.isFetching} onRetry={() => void board.query.refetch()} />,
          },
        ]}
      />
    </section>
  );
}
