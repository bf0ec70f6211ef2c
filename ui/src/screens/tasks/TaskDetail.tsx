import { useQuery } from "@tanstack/react-query";
import { ArrowLeft } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { useNavigate, useParams } from "react-router";
import { useScope } from "../../api/scope";
import { taskDetailQuery } from "../../api/tasks";
import type { TaskItem } from "../../api/taskRecords";
import { Button, EmptyState, Field, PageHeader, Select, Spinner, TextArea, TextInput } from "../../components";
import { MISSING } from "../../lib/format";
import { AnalyticsEvent } from "../../lib/reporting";
import { trackViewedOnce } from "../../lib/reporting/viewedOnce";
import { TYPE_ICON } from "./TaskRow";
import { useTaskToggle } from "./useTaskToggle";
import "./tasks.css";
import { shownTitle, useTaskTexts } from "./taskTexts";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";
import "../../components/ListPage.css";

export default function TaskDetail() {
  const { t } = useTranslation();
  const texts = useTaskTexts();
  const { id = "" } = useParams();
  const navigate = useNavigate();
  const scope = useScope();
  const detail = useQuery(taskDetailQuery(scope, id));
  const { toggle, overrides } = useTaskToggle();
  useEffect(() => {
    trackViewedOnce(AnalyticsEvent.TASK_VIEWED, "taskId", id);
  }, [id]);
  const back = (
    <Button variant="ghost" icon={<ArrowLeft />} onClick={() => void navigate("/tasks")}>
      {t("crm.tasks.back")}
    </Button>
  );
  if (detail.data === undefined && !detail.isError && scope.ready) {
    return (
      <section className="kit-page" data-screen="screens.taskDetail">
        <Spinner label={t("crm.tasks.loading")} />
      </section>
    );
  }
  if (!detail.data) {
    return (
      <section className="kit-page" data-screen="screens.taskDetail">
        <EmptyState title={t("crm.tasks.notFound")} action={back} />
      </section>
    );
  }
  const task: TaskItem = overrides.has(id) ? { ...detail.data, status: overrides.get(id)! } : detail.data;
  const Icon = TYPE_ICON[task.type];
  const open = task.status === "open";
  const go = (path: string) => void navigate(path);
  return (
    <section className="kit-page" data-screen="screens.taskDetail">
      {back}
      <PageHeader
        leading={<Icon aria-hidden="true" />}
        title={shownTitle(task, texts)}
        actions={
          <Button variant={open ? "primary" : "secondary"} onClick={() => toggle(task)}>
            {t(open ? "crm.tasks.complete" : "crm.tasks.reopen")}
          </Button>
        }
      />
      <dl className="kit-facts">
        <dt>{t("crm.tasks.priority")}</dt>
        <dd>{t(`crm.tasks.priorities.${task.priority}`)}</dd>
        <dt>{t("crm.tasks.due")}</dt>
        <dd>{task.dueDetail || MISSING}</dd>
        <dt>{t("crm.tasks.assignee")}</dt>
        <dd>{task.assignee || t("crm.unassigned")}</dd>
        {task.context && (
          <>
            <dt>{t("crm.tasks.context")}</dt>
            <dd>{task.context}</dd>
          </>
        )}
      </dl>
      <div className="kit-list-page-controls">
        {task.dealId && <Button onClick={() => go(`/deals/${encodeURIComponent(task.dealId)}`)}>{`${t("crm.tasks.openDeal")}: ${task.dealName || task.dealId}`}</Button>}
        {task.accountId && task.account && <Button onClick={() => go(`/accounts/${encodeURIComponent(task.accountId)}`)}>{`${t("crm.tasks.openAccount")}: ${task.account}`}</Button>}
        {task.contactId && task.contact && <Button onClick={() => go(`/users/${encodeURIComponent(task.contactId)}`)}>{`${t("crm.tasks.openContact")}: ${task.contact}`}</Button>}
      </div>
      <Actions task={task} />
    </section>
  );
}

// What the page offers to do; nothing here is sent.
function Actions({ task }: { task: TaskItem }) {
  const { t } = useTranslation();
  const texts = useTaskTexts();
  const [outcome, setOutcome] = useState<string | undefined>();
  if (task.type === "email") {
    const first = task.contact.trim().split(/\s+/)[0];
    return (
      <div className="kit-form">
        <Field label={t("crm.tasks.to")}>
          <TextInput defaultValue={task.contactEmail} type="email" />
        </Field>
        <Field label={t("crm.tasks.subject")}>
          <TextInput defaultValue={`Re: ${shownTitle(task, texts)}`} />
        </Field>
        <Field label={t("crm.tasks.body")}>
          <TextArea rows={6} placeholder={t("crm.tasks.composePlaceholder")} defaultValue={task.contact.trim() ? `Hi ${first},\n\n` : ""} />
        </Field>
      </div>
    );
  }
  if (task.type === "call") {
    return (
      <div className="kit-form">
        <Field label={t("crm.tasks.outcome")}>
          <Select
            value={outcome}
            onValueChange={setOutcome}
            placeholder={t("crm.tasks.choose")}
            options={(["connected", "voicemail", "noAnswer", "busy"] as const).map((o) => ({ value: o, label: t(`crm.tasks.outcomes.${o}`) }))}
          />
        </Field>
        <Field label={t("crm.tasks.callNotes")}>
          <TextArea rows={5} placeholder={t("crm.tasks.callNotesPlaceholder")} />
        </Field>
      </div>
    );
  }
  return (
    <section className="kit-card">
      <h2 className="kit-list-row-title">{t("crm.tasks.description")}</h2>
      <p>{task.description || t("crm.tasks.noDescription")}</p>
    </section>
  );
}
