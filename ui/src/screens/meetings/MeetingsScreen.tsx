import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { ChevronDown, Link2, Mic, Plus, Search, Upload, CalendarPlus } from "lucide-react";
import { useCalendarConnected } from "../../api/integrations";
import { Button, DropdownMenu, EmptyState, ErrorState, Field, PageHeader, Select, Skeleton, TextInput, VirtualList, type MenuEntry } from "../../components";
import { openInstantMeeting } from "../../features/recording/page";
import type { TextKey } from "../../i18n";
import { FILTERS, meetingPath, SCOPES, SEARCH_PAUSE_MS, type ListFilter, type ListScope } from "./list";
import { MeetingRow } from "./MeetingRow";
import type { MeetingRecord, StatusTone } from "./record";
import { useMeetingContext } from "./useMeetingContext";
import { useMeetingList } from "./useMeetingList";
import { useDebouncedValue } from "../../lib/useDebouncedValue";
import { NotetakerDialog } from "./NotetakerDialog";
import { UploadDialog } from "./UploadDialog";
import { ScheduleDialog } from "../scheduling/ScheduleDialog";
import "./meetings.css";
import "../../i18n/chunkTexts/meetings";

const SCOPE_TEXT: Record<ListScope, TextKey> = { all: "meetings.scopeAll", my: "meetings.scopeMy", team: "meetings.scopeTeam" };
const FILTER_TEXT: Record<ListFilter, TextKey> = {
  all: "meetings.filterAll",
  live: "meetings.filterLive",
  upcoming: "meetings.filterUpcoming",
  recorded: "meetings.filterRecorded",
  audio: "meetings.filterAudio",
  video: "meetings.filterVideo",
  phone: "meetings.filterPhone",
  text: "meetings.filterText",
};

type Item = { kind: "heading"; key: string; text: string } | { kind: "row"; key: string; meeting: MeetingRecord; forced?: StatusTone };

function ListSkeleton() {
  const { t } = useTranslation();
  return (
    <div role="status" aria-busy="true" aria-label={t("common.loading")} data-query-state="loading" className="meetings-list">
      {Array.from({ length: 6 }, (_, i) => (
        <div key={i} className="meeting-row">
          <Skeleton shape="circle" width="2rem" height="2rem" />
          <Skeleton lines={2} />
        </div>
      ))}
    </div>
  );
}

type Dialog = "notetaker" | "upload" | "schedule" | null;

export default function MeetingsScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { scope, timezone } = useMeetingContext();
  const [listScope, setListScope] = useState<ListScope>("all");
  const [filter, setFilter] = useState<ListFilter>("all");
  const [searchText, setSearchText] = useState("");
  const search = useDebouncedValue(searchText, SEARCH_PAUSE_MS);
  const choice = useMemo(() => ({ scope: listScope, filter, search }), [listScope, filter, search]);
  const { list, groups, liveRows, upcomingRows, loadMore } = useMeetingList(scope, timezone, choice);
  const calendar = useCalendarConnected();
  const [dialog, setDialog] = useState<Dialog>(null);
  // Unknown (loading, or the integrations could not be read) leaves the items to the cloud to refuse.
  const calendarOk = calendar.loading || calendar.failed || calendar.connected;

  const items = useMemo(() => {
    const out: Item[] = [];
    if (liveRows.length > 0) {
      out.push({ kind: "heading", key: "h-live", text: t("meetings.liveNow") });
      for (const m of liveRows) out.push({ kind: "row", key: `live-${m.id}`, meeting: m, forced: "in_progress" });
    }
    if (upcomingRows.length > 0) {
      out.push({ kind: "heading", key: "h-upcoming", text: t("meetings.upcoming") });
      for (const m of upcomingRows) out.push({ kind: "row", key: `up-${m.id}`, meeting: m, forced: "scheduled" });
    }
    for (const g of groups) {
      out.push({ kind: "heading", key: `h-${g.date}`, text: g.date || t("meetings.noDate") });
      for (const m of g.meetings) out.push({ kind: "row", key: `m-${m.id}`, meeting: m });
    }
    return out;
  }, [liveRows, upcomingRows, groups, t]);

  const menu: MenuEntry[] = [
    // The item the end-to-end drivers press ("new-meeting"), by its icon's mark.
    {
      label: t("meetings.menuRecord"),
      description: t("meetings.menuRecordHint"),
      icon: <span data-action="new-meeting"><Mic /></span>,
      onSelect: () => openInstantMeeting(),
    },
    {
      label: t("meetings.menuJoin"),
      description: t("meetings.menuJoinHint"),
      icon: <Link2 />,
      disabled: !calendarOk,
      disabledReason: t("meetings.menuNeedsCalendar"),
      onSelect: () => setDialog("notetaker"),
    },
    {
      label: t("meetings.menuSchedule"),
      description: t("meetings.menuScheduleHint"),
      icon: <CalendarPlus />,
      disabled: !calendarOk,
      disabledReason: t("meetings.menuNeedsCalendar"),
      onSelect: () => setDialog("schedule"),
    },
    { label: t("meetings.menuUpload"), description: t("meetings.menuUploadHint"), icon: <Upload />, onSelect: () => setDialog("upload") },
  ];

  let body;
  if (list.data === undefined && list.isError) {
    body = <ErrorState title={t("meetings.errorTitle")} description={t("meetings.errorBody")} onRetry={() => void list.refetch()} retrying={list.isFetching} />;
  } else if (list.data === undefined) {
    body = <ListSkeleton />;
  } else if (items.length === 0) {
    body = search.trim() ? (
      <EmptyState icon={<Search />} title={t("meetings.noResultsTitle")} description={t("meetings.noResultsBody")} />
    ) : (
      <EmptyState title={t("meetings.emptyTitle")} description={t("meetings.emptyBody")} />
    );
  } else {
    body = (
      <VirtualList
        className="meetings-list"
        label={t("meetings.listLabel")}
        items={items}
        estimateSize={56}
        measure
        getKey={(item) => item.key}
        onEndReached={loadMore}
        renderItem={(item) =>
          item.kind === "heading" ? (
            <h2 className="meetings-section-title">{item.text}</h2>
          ) : (
            <MeetingRow meeting={item.meeting} forced={item.forced} onOpen={() => navigate(meetingPath(item.meeting.id))} />
          )
        }
      />
    );
  }

  return (
    <div className="meetings-screen" data-screen="nav.meetings">
      <PageHeader
        title={t("meetings.title")}
        description={t("meetings.subtitle")}
        actions={
          <DropdownMenu
            trigger={
              <Button variant="primary" icon={<Plus />} data-action="new-meeting-menu">
                {t("meetings.newMeeting")}
                <ChevronDown aria-hidden="true" />
              </Button>
            }
            items={menu}
          />
        }
      />
      <div className="meetings-controls">
        <div className="meetings-search">
          <Field label={t("meetings.searchLabel")}>
            <TextInput type="search" leading={<Search />} placeholder={t("meetings.searchPlaceholder")} value={searchText} onChange={(e) => setSearchText(e.target.value)} />
          </Field>
        </div>
        <Field label={t("meetings.scopeLabel")}>
          <Select value={listScope} onValueChange={(v) => setListScope(v as ListScope)} options={SCOPES.map((s) => ({ value: s, label: t(SCOPE_TEXT[s]) }))} />
        </Field>
        <Field label={t("meetings.filterLabel")}>
          <Select value={filter} onValueChange={(v) => setFilter(v as ListFilter)} options={FILTERS.map((f) => ({ value: f, label: t(FILTER_TEXT[f]) }))} />
        </Field>
      </div>
      {body}
      <NotetakerDialog open={dialog === "notetaker"} onOpenChange={(o) => setDialog(o ? "notetaker" : null)} />
      <UploadDialog open={dialog === "upload"} onOpenChange={(o) => setDialog(o ? "upload" : null)} />
      <ScheduleDialog open={dialog === "schedule"} onOpenChange={(o) => setDialog(o ? "schedule" : null)} timezone={timezone} />
    </div>
  );
}
