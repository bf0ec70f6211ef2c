import { useEffect, useMemo, useState } from "react";
import { useNavigate, useParams } from "react-router";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { ArrowLeft, Pencil, Trash2 } from "lucide-react";
import { keys } from "../../api/keys";
import { meetingDetail, putMeetingTitle, relabelSpeakers } from "../../api/meetings";
import { invalidateKey } from "../../api/query";
import { requireScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { httpStatusOf } from "../../api/error";
import { Button, EmptyState, ErrorState, IconButton, PageHeader, Skeleton, Tabs } from "../../components";
import { track, AnalyticsEvent } from "../../lib/reporting/analytics";
import { i18n } from "../../i18n";
import { DETAIL_TABS, RENAME_SETTLE_MS, type DetailTab } from "./detail";
import { readMeeting, type MeetingNote, type MeetingRecord } from "./record";
import { formatDate, formatTime } from "../../lib/format";
import { oldSpeakerName, labelsOf } from "./transcript";
import { useMeetingContext } from "./useMeetingContext";
import { useLiveTranscript } from "./useLiveTranscript";
import { useNotesWrite } from "./useNotesWrite";
import { NotesTab } from "./NotesTab";
import { PrepTab } from "./PrepTab";
import { SummaryTab } from "./SummaryTab";
import { TranscriptTab } from "./TranscriptTab";
import { MeetingAskTab } from "./MeetingAskTab";
import { RenameDialog } from "./RenameDialog";
import { DeleteMeetingDialog } from "./DeleteMeetingDialog";
import "./meetings.css";
import "../../i18n/chunkTexts/meetings";
import { wait } from "../../lib/wait";


function decodeId(raw: string | undefined): string {
  try {
    return decodeURIComponent(raw ?? "");
  } catch {
    return raw ?? "";
  }
}

function DetailSkeleton() {
  const { t } = useTranslation();
  return (
    <div className="meeting-detail" data-screen="screens.meetingDetail" aria-busy="true" aria-label={t("common.loading")} role="status" data-query-state="loading">
      <Skeleton width="40%" height="2rem" />
      <Skeleton lines={6} />
    </div>
  );
}

export default function MeetingDetail() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const queries = useQueryClient();
  const id = decodeId(useParams().id);
  const { scope, manage, withRight } = useMeetingContext();
  const query = useQuery(meetingDetail(scope, id));
  const meeting = useMemo(() => (query.data ? readMeeting(query.data) : undefined), [query.data]);
  const live = useLiveTranscript(meeting, scope.orgName, scope.projectName);
  const writeNotes = useNotesWrite(scope, id);
  const [tab, setTab] = useState<DetailTab>("notes");
  const [renaming, setRenaming] = useState(false);
  const [deleting, setDeleting] = useState(false);
  useEffect(() => {
    track(AnalyticsEvent.VIEW_CHANGED, { view: `meeting:${tab}` });
  }, [tab]);
  const detailKey = keys.meetings.detail(scope.orgName, scope.projectName, id);

  const back = (
    <IconButton label={t("meetings.back")} icon={<ArrowLeft />} onClick={() => navigate("/meetings")} />
  );
  if (!meeting) {
    if (query.isError || query.data === null) {
      const missing = query.data === null || httpStatusOf(query.error) === 404;
      return (
        <div className="meeting-detail" data-screen="screens.meetingDetail">
          <PageHeader title="" leading={back} />
          {missing ? (
            <EmptyState title={t("meetings.notFound")} />
          ) : (
            <ErrorState title={t("meetings.loadFailed")} onRetry={() => void query.refetch()} retrying={query.isFetching} />
          )}
        </div>
      );
    }
    return <DetailSkeleton />;
  }

  const rename = async (title: string) => {
    if (title.trim() === "") throw new Error(t("meetings.titleRequired"));
    try {
      await putMeetingTitle(requireScope(scope), id, title.trim());
    } catch (error) {
      reportAndToast(error, { source: "meetings.rename", toastMessage: t("meetings.renameFailed") });
      throw error;
    }
    queries.setQueryData<Record<string, unknown>>(detailKey, (old) => (old ? { ...old, title: title.trim() } : old));
    // The cloud takes a moment before its lists carry the new title: the rename is told once they
    // have been asked again.
    void wait(RENAME_SETTLE_MS)
      .then(() => invalidateKey(queries, keys.meetings.lists(), { refetchType: "all" }))
      .then(() => toast.success(t("meetings.renamed")));
  };
  const renameSpeaker = (speakerId: string, name: string) => {
    const t0 = meeting.transcript;
    const participants = t0?.kind === "structured" ? t0.participants : [];
    const labels = { ...(t0?.kind === "structured" ? labelsOf(t0.utterances) : {}), ...(live?.labels ?? {}) };
    const mic = t0?.kind === "structured" ? (t0.utterances.find((u) => u.speaker_id === "mic:0")?.name ?? null) : null;
    const old = oldSpeakerName(speakerId, labels, participants, mic);
    if (!old) return;
    relabelSpeakers(requireScope(scope), id, { [old]: name.trim() })
      .then(() => invalidateKey(queries, detailKey))
      .catch((error: unknown) => reportAndToast(error, { source: "meetings.relabel", toastMessage: i18n.t("meetings.somethingWrong") }));
  };
  // Each reaction is added to the notes as they are when its write runs, not as this render saw them.
  const react = (type: MeetingNote["type"], start: number) => void writeNotes((latest) => [...latest, { type, start, text: "" }]).catch(() => undefined);

  const when = meeting.startTime ? `${formatDate(Number(meeting.startTime), { year: true, weekday: true })} · ${formatTime(Number(meeting.startTime))}` : "";
  const tabs = DETAIL_TABS.map((value) => ({
    value,
    label: t(
      ({ notes: "meetings.tabNotes", prep: "meetings.tabPrep", summary: "meetings.tabSummary", transcript: "meetings.tabTranscript", ask: "meetings.tabAsk" } as const)[value],
    ),
    content: tabContent(value, meeting),
  }));
  function tabContent(value: DetailTab, m: MeetingRecord) {
    switch (value) {
      case "notes":
        return <NotesTab notes={m.notes} write={writeNotes} />;
      case "prep":
        return <PrepTab meeting={m} />;
      case "summary":
        return <SummaryTab meeting={m} />;
      case "transcript":
        return <TranscriptTab meeting={m} live={live} onRename={renameSpeaker} onReact={react} />;
      case "ask":
        return <MeetingAskTab meetingId={m.id} />;
    }
  }

  return (
    <div className="meeting-detail" data-screen="screens.meetingDetail" data-meeting-id={meeting.id}>
      <PageHeader
        leading={back}
        title={meeting.title || t("meetings.untitled")}
        description={when}
        actions={
          <>
            <IconButton label={t("meetings.renameAction")} icon={<Pencil />} onClick={() => withRight(manage, () => setRenaming(true))} />
            <Button variant="danger" icon={<Trash2 />} onClick={() => withRight(manage || !meeting.meetingUrl, () => setDeleting(true))}>
              {t("meetings.deleteAction")}
            </Button>
          </>
        }
      />
      <Tabs tabs={tabs} value={tab} onValueChange={(v) => setTab(v as DetailTab)} label={t("meetings.tabsLabel")} className="meeting-tabs" />
      <RenameDialog open={renaming} onOpenChange={setRenaming} current={meeting.title} onSave={rename} />
      <DeleteMeetingDialog meeting={deleting ? meeting : null} onOpenChange={setDeleting} onDeleted={() => navigate("/meetings")} />
    </div>
  );
}
