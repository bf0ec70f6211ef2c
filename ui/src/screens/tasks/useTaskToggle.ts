// A task's complete toggle: shown at once as a local status, sent, and let go when the call
// settles. Changes of one task run one after another, each from the status the one before left,
// so a quick second press never lands before the first.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useCallback, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { mutationKeys } from "../../api/keys";
import { invalidateKey } from "../../api/query";
import { useScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { changeTaskStatus, taskKeys } from "../../api/tasks";
import { toggledStatus, type TaskItem, type TaskStatus } from "../../api/taskRecords";
import { AnalyticsEvent, track } from "../../lib/reporting";
import "../../i18n/chunkTexts/crm";

export function useTaskToggle() {
  const { t } = useTranslation();
  const scope = useScope();
  const queries = useQueryClient();
  const [overrides, setOverrides] = useState<ReadonlyMap<string, TaskStatus>>(new Map());
  const chains = useRef(new Map<string, { tail: Promise<void>; pending: number; status: TaskStatus }>());
  const mutation = useMutation({
    mutationKey: mutationKeys.taskStatus(scope.orgName, scope.projectName),
    mutationFn: (v: { id: string; status: TaskStatus }) => changeTaskStatus(scope, v.id, v.status),
  });

  const toggle = useCallback(
    (task: TaskItem) => {
      const chain = chains.current.get(task.id) ?? { tail: Promise.resolve(), pending: 0, status: task.status };
      if (chain.pending === 0) chain.status = task.status;
      const next = toggledStatus(chain.status);
      chain.status = next;
      chain.pending++;
      chains.current.set(task.id, chain);
      setOverrides((m) => new Map(m).set(task.id, next));
      chain.tail = chain.tail.then(async () => {
        try {
          await mutation.mutateAsync({ id: task.id, status: next });
          track(AnalyticsEvent.TASK_UPDATED, { taskId: task.id, fieldsChanged: 1 });
          await Promise.all(taskKeys().map((k) => invalidateKey(queries, k)));
        } catch (error) {
          chain.status = toggledStatus(next);
          reportAndToast(error, { source: "tasks.status", toastMessage: t("crm.tasks.statusFailed") });
        } finally {
          if (--chain.pending === 0) {
            chains.current.delete(task.id);
            setOverrides((m) => {
              const rest = new Map(m);
              rest.delete(task.id);
              return rest;
            });
          }
        }
      });
    },
    [mutation, queries, t],
  );
  return { toggle, overrides };
}
