import { useQueries } from "@tanstack/react-query";
import { Plus, Search } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { useCrmRights } from "../../api/permissions";
import { useScope } from "../../api/scope";
import { taskBucketQuery } from "../../api/tasks";
import { joinBuckets, TASK_BUCKETS, taskMatches, taskSections } from "../../api/taskRecords";
import { Badge, Button, EmptyState, ErrorState, PageHeader, Skeleton, TextInput } from "../../components";
import { CreateTaskDrawer } from "./CreateTaskDrawer";
import { TaskRow } from "./TaskRow";
import { useTaskToggle } from "./useTaskToggle";
import "./tasks.css";
import "../../i18n/chunkTexts/crm";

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
  const sections = useMemo(() => taskSections(all.filter((task) => taskMatches(task, search))), [all, search]);
  const add = () => (rights.canManage ? setCreating(true) : toast.warning(t("crm.noPermission")));
  const open = (id: string) => void navigate(`/tasks/${encodeURIComponent(id)}`);

  let body;
  if (failed) {
    body = (
      <ErrorState
        title={t("crm.tasks.errorTitle")}
        description={t("crm.tasks.errorText")}
        onRetry={() => buckets.filter((q) => q.isError).forEach((q) => void q.refetch())}
        retrying={buckets.some((q) => q.isFetching)}
      />
    );
  } else if (!loaded) {
    body = (
      <div role="status" aria-label={t("kit.loading")} className="crm-stack">
        {Array.from({ length: 5 }, (_, i) => (
          <Skeleton key={i} shape="block" height="56px" />
        ))}
      </div>
    );
  } else if (all.length === 0) {
    body = <EmptyState title={t("crm.tasks.emptyTitle")} description={t("crm.tasks.emptyText")} />;
  } else if (sections.length === 0) {
    body = <EmptyState title={t("crm.tasks.noMatchTitle")} description={t("crm.tasks.noMatchText")} />;
  } else {
    body = (
      <div className="crm-stack">
        {sections.map((s) => (
          <section key={s.group} className="task-section" aria-labelledby={`tasks-${s.group}`}>
            <h2 id={`tasks-${s.group}`}>
              {t(`crm.tasks.${s.group}`)} <Badge>{t("crm.tasks.openCount", { count: s.openCount })}</Badge>
            </h2>
            {s.tasks.map((task) => (
              <TaskRow key={task.id} task={task} onOpen={open} onToggle={toggle} />
            ))}
          </section>
        ))}
      </div>
    );
  }

  return (
    <section className="crm-screen" data-screen="nav.tasks">
      <PageHeader
        title={t("crm.tasks.title")}
        actions={
          <Button variant="primary" icon={<Plus />} onClick={add}>
            {t("crm.tasks.add")}
          </Button>
        }
      />
      <div className="crm-controls">
        <TextInput
          className="crm-search"
          type="search"
          leading={<Search />}
          aria-label={t("crm.tasks.searchPlaceholder")}
          placeholder={t("crm.tasks.searchPlaceholder")}
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      {body}
      <CreateTaskDrawer open={creating} onOpenChange={setCreating} />
    </section>
  );
}
