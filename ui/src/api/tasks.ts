// Tasks in the cloud: the four searches of the list, a contact's and a deal's tasks, one task, the
// status change and the create.

import { queryOptions } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { reportSkipped } from "./crmReport";
import { isRec } from "./crmValues";
import { keys } from "./keys";
import { familyOptions } from "./query";
import { requireScope, type Scope } from "./scope";
import { bucketFilter, TASK_COLUMNS, taskFromDetail, tasksFromList, wireStatus, type TaskBucket, type TaskItem, type TaskStatus } from "./taskRecords";

const unwrap = platformClient.unwrap;
const base = "/v1/{orgName}/projects/{projectName}";
const scoped = (s: Scope) => ({ orgName: s.orgName, projectName: s.projectName });

const searchTasks = async (scope: Scope, filter: unknown, signal?: AbortSignal): Promise<TaskItem[]> => {
  const answer = await unwrap<unknown>(
    platformClient.post({
      url: `${base}/tasks/list`,
      path: scoped(scope),
      body: { columns: [...TASK_COLUMNS], by: null, filter, pageNumber: 1, perPage: 50, sort: null, searchTerm: null },
      signal,
    }),
  );
  return tasksFromList(answer, Date.now(), (id) => reportSkipped("task", id));
};

export const taskBucketQuery = (scope: Scope, bucket: TaskBucket) =>
  queryOptions({
    queryKey: keys.tasks(bucket, scope.orgName, scope.projectName),
    queryFn: ({ signal }) => searchTasks(scope, bucketFilter(bucket, Date.now()), signal),
    enabled: scope.ready,
    ...familyOptions.taskLists,
  });

export const userTasksQuery = (scope: Scope, contactId: string) =>
  queryOptions({
    queryKey: keys.crm.userTasks(scope.orgName, scope.projectName, contactId),
    queryFn: ({ signal }) => searchTasks(scope, { $and: [{ users: { $eq: contactId } }] }, signal),
    enabled: scope.ready,
    ...familyOptions.taskLists,
  });

export const dealTasksQuery = (scope: Scope, dealId: string) =>
  queryOptions({
    queryKey: keys.crm.dealTasks(scope.orgName, scope.projectName, dealId),
    queryFn: ({ signal }) => searchTasks(scope, { $and: [{ dealId: { $eq: dealId } }] }, signal),
    enabled: scope.ready,
    ...familyOptions.taskLists,
  });

export const taskDetailQuery = (scope: Scope, taskId: string) =>
  queryOptions({
    queryKey: keys.crm.taskDetail(scope.orgName, scope.projectName, taskId),
    queryFn: async ({ signal }) =>
      taskFromDetail(taskId, await unwrap<unknown>(platformClient.get({ url: `${base}/tasks/${encodeURIComponent(taskId)}/details`, path: scoped(scope), signal })), Date.now()),
    enabled: scope.ready,
    ...familyOptions.recordDetail,
  });

export async function changeTaskStatus(scope: Scope, taskId: string, status: TaskStatus): Promise<void> {
  requireScope(scope);
  await unwrap(platformClient.put({ url: `${base}/tasks`, path: scoped(scope), body: { ids: [taskId], status: wireStatus(status) } }));
}

export interface NewTask {
  title: string;
  taskType: string;
  linkedinTaskType?: string;
  priority: string;
  assignedTo: string;
  masterId?: string;
  dueTo: number;
  dealId?: string;
  notes?: string;
}
export async function createTask(scope: Scope, t: NewTask): Promise<{ id: string }> {
  requireScope(scope);
  const body: Record<string, unknown> = { title: t.title.trim(), taskType: t.taskType, priority: t.priority, assignedTo: Number(t.assignedTo), dueTo: t.dueTo };
  if (t.taskType === "linkedin" && t.linkedinTaskType) body.linkedinTaskType = t.linkedinTaskType;
  // Contact ids are numbers; one that is not is sent as it came rather than lost.
  if (t.masterId) body.masterId = Number.isFinite(Number(t.masterId)) ? Number(t.masterId) : t.masterId;
  if (t.dealId) body.dealId = t.dealId;
  if (t.notes?.trim()) body.notes = t.notes.trim();
  const answer = await unwrap<unknown>(platformClient.post({ url: `${base}/tasks`, path: scoped(scope), body }));
  return { id: String((isRec(answer) ? (answer.id ?? answer.taskId) : "") ?? "") };
}

// Every task query: the four lists, a contact's, a deal's, and one task.
export const taskKeys = () => [keys.crm.allTasks(), ["desktop", "user-tasks"], ["desktop", "deal-tasks"], ["desktop", "task-detail"]];
