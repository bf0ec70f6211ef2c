// The words a task screen shows where the reader left a title or label empty, in the user's
// language.

import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { dueText, type TaskItem, type TaskShownTexts } from "../../api/taskRecords";
import "../../i18n/chunkTexts/crm";

export function useTaskTexts(): TaskShownTexts {
  const { t } = useTranslation();
  return useMemo(() => ({ untitled: t("crm.tasks.untitled"), dueToday: t("crm.tasks.today"), recently: t("crm.tasks.recently") }), [t]);
}

export const shownTitle = (task: TaskItem, texts: TaskShownTexts) => task.title || texts.untitled;
export const shownDue = (task: TaskItem, texts: TaskShownTexts) => dueText(task, texts.dueToday);
