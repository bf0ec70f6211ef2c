import { Mail, Phone, SquareCheck, UserRoundPlus } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { TaskItem } from "../../api/taskRecords";
import { Badge, Checkbox } from "../../components";
import { shownDue, shownTitle, useTaskTexts } from "./taskTexts";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";
import "../../components/ListPage.css";

export const TYPE_ICON = { email: Mail, call: Phone, linkedin: UserRoundPlus, custom: SquareCheck } as const;
const PRIORITY_TONE = { high: "danger", medium: "warning", low: "neutral" } as const;

export function TaskRow({ task, onOpen, onToggle }: { task: TaskItem; onOpen(id: string): void; onToggle(task: TaskItem): void }) {
  const { t } = useTranslation();
  const texts = useTaskTexts();
  const title = shownTitle(task, texts);
  const Icon = TYPE_ICON[task.type];
  const done = task.status !== "open";
  return (
    <div className="task-row" data-done={done || undefined} data-task-id={task.id}>
      <Checkbox
        checked={task.status === "completed"}
        onCheckedChange={() => onToggle(task)}
        aria-label={t(done ? "crm.tasks.markOpen" : "crm.tasks.markComplete", { title })}
      />
      <button type="button" className="kit-list-row" onClick={() => onOpen(task.id)}>
        <Icon aria-hidden="true" size={18} />
        <span className="kit-list-row-main">
          <span className="kit-list-row-title">{title}</span>
          <span className="kit-muted">{[task.contact, shownDue(task, texts)].filter(Boolean).join(" · ")}</span>
        </span>
        <Badge tone={PRIORITY_TONE[task.priority]}>{t(`crm.tasks.priorities.${task.priority}`)}</Badge>
      </button>
    </div>
  );
}
