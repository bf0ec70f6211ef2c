import { useQueries } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { useCrmRights } from "../../api/permissions";
import { useScope } from "../../api/scope";
import { taskBucketQuery } from "../../api/tasks";
import { joinBuckets, TASK_BUCKETS, taskList, taskSections, type DueGroup, type TaskItem, type TaskSection } from "../../api/taskRecords";
import { Badge, ListPage, listStatus, VirtualList } from "../../components";
import { CreateTaskDrawer } from "./CreateTaskDrawer";
import { TaskRow } from "./TaskRow";
import { useTaskTexts } from "./taskTexts";
import { useTaskToggle } from "./useTaskToggle";
import "./tasks.css";
import "../../i18n/chunkTexts/crm";

type Row = { kind: "section"; section: TaskSection } | { kind: "task"; task: TaskItem; group: DueGroup };
const rowKey = (r: Row) => (r.kind === "section" ? `section:${r.section.group}` : `task:${r.task.id}`);

export default function TasksScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const scope = useScope();
  const rights = useCrmRights();
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const { toggle, overrides } = useTaskToggle();
  const buckets = useQueries({ queries: TASK_BUCKETS.map((b) => taskBucketQuery(scope, b)) });
  const loaded = buckets.every((q) => q.data !== undefined);
  const failed = buckets.find((q) => q.data === undefined && q.isError);
  const all = useMemo(() => (loaded ? joinBuckets(buckets.map((q) => q.data!), overrides) : []), [loaded, buckets, overrides]);
  const texts = useTaskTexts();
  // The model's defaults: every task ("all"), by priority.
  const sections = useMemo(() => taskSections(taskList(all, { search, shown: texts })), [all, search, texts]);
  // One list of 64 px rows, each section's heading before its tasks, drawn only where in view.
  const rows = useMemo(() => sections.flatMap((s): Row[] => [{ kind: "section", section: s }, ...s.tasks.map((task) => ({ kind: "task" as const, task, group: s.group }))]), [sections]);
  const add = () => (rights.canManage ? setCreating(true) : toast.warning(t("crm.noPermission")));
  const open = (id: string) => void navigate(`/tasks/${encodeURIComponent(id)}`);

  return (
    <ListPage
      screen="nav.tasks"
      title={t("crm.tasks.title")}
      add={{ label: t("crm.tasks.add"), onClick: add }}
      search={{ label: t("crm.tasks.searchPlaceholder"), value: search, onChange: setSearch }}
      status={listStatus({ loaded, failed: failed !== undefined, count: sections.length })}
      error={{
        title: t("crm.tasks.errorTitle"),
        description: t("crm.tasks.errorText"),
        onRetry: () => buckets.filter((q) => q.isError).forEach((q) => void q.refetch()),
        retrying: buckets.some((q) => q.isFetching),
      }}
      empty={
        all.length
          ? { title: t("crm.tasks.noMatchTitle"), description: t("crm.tasks.noMatchText") }
          : { title: t("crm.tasks.emptyTitle"), description: t("crm.tasks.emptyText") }
      }
      after={<CreateTaskDrawer open={creating} onOpenChange={setCreating} />}
    >
      <VirtualList
        className="kit-list-page-list"
        items={rows}
        estimateSize={64}
        overscan={5}
        getKey={rowKey}
        label={t("crm.tasks.listLabel")}
        renderItem={(r) =>
          r.kind === "section" ? (
            <h2 className="task-section-head" data-section={r.section.group}>
              {t(`crm.tasks.${r.section.group}`)} <Badge>{t("crm.tasks.openCount", { count: r.section.openCount })}</Badge>
            </h2>
          ) : (
            <div data-section={r.group}>
              <TaskRow task={r.task} onOpen={open} onToggle={toggle} />
            </div>
          )
        }
      />
    </ListPage>
  );
}
