// Tasks as the list, the detail and the drawer read and write them. Pure: no I/O, no React; the
// clock is a parameter.

import { formatDate, formatRelativeTime, parseDate } from "../lib/format";
import { at, firstText, isRec, textOf, type Rec } from "./crmValues";

export type TaskType = "email" | "call" | "linkedin" | "custom";
export type TaskStatus = "completed" | "skipped" | "open";
export type TaskPriority = "high" | "medium" | "low";
export type DueGroup = "overdue" | "today" | "upcoming";

export interface TaskItem {
  id: string;
  title: string;
  type: TaskType;
  status: TaskStatus;
  priority: TaskPriority;
  dueGroup: DueGroup;
  dueLabel: string;
  dueDetail: string;
  dueAt: number | null;
  contact: string;
  contactEmail: string;
  contactId: string;
  account: string;
  accountId: string;
  dealId: string;
  dealName: string;
  assignee: string;
  assigneeId: string;
  description: string;
  context: string;
  notes: string[];
  tags: string[];
  createdAtSort: number;
  createdAtLabel: string;
}

export const TASK_COLUMNS = ["task-title", "task-type", "task-status", "due-to", "priority", "assigned-to", "associated-user"] as const;

const typeOf = (v: string): TaskType => (["email", "call", "linkedin"].includes(v) ? (v as TaskType) : "custom");
const statusOf = (v: string): TaskStatus => (v === "completed" || v === "skipped" ? v : "open");
const priorityOf = (v: string): TaskPriority => (v === "high" || v === "low" ? v : "medium");
const norm = (v: unknown) => textOf(v).trim().toLowerCase();
// A column value read through `value`, else `name`.
const col = (v: unknown): string => firstText(at(v, "value"), at(v, "name"), isRec(v) ? undefined : v);

const startOfDay = (ms: number) => {
  const d = new Date(ms);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
};
const addDays = (ms: number, days: number) => {
  const d = new Date(ms);
  d.setDate(d.getDate() + days);
  return d.getTime();
};
export const startOfToday = (now: number) => startOfDay(now);
export const startOfTomorrow = (now: number) => addDays(startOfDay(now), 1);

// A due value: epoch milliseconds, a date text, or none.
export function dueGroupOf(due: unknown, now: number): { group: DueGroup; label: string; detail: string; at: number | null } {
  if (due === null || due === undefined || due === "") return { group: "upcoming", label: "", detail: "", at: null };
  const d = typeof due === "number" ? new Date(due) : typeof due === "string" && /^\d{10,}$/.test(due.trim()) ? new Date(Number(due)) : parseDate(String(due));
  if (!d || Number.isNaN(d.getTime())) {
    const t = String(due);
    const l = t.trim().toLowerCase();
    const group: DueGroup = l === "today" ? "today" : l === "yesterday" || l.includes(" ago") ? "overdue" : "upcoming";
    return { group, label: t, detail: t, at: null };
  }
  const ms = d.getTime();
  const detail = `${formatDate(ms, { year: true })} ${formatDate(ms, { hour: "numeric", minute: "2-digit" })}`;
  if (ms < startOfToday(now)) return { group: "overdue", label: formatRelativeTime(ms, now), detail, at: ms };
  if (ms < startOfTomorrow(now)) return { group: "today", label: "", detail, at: ms };
  return { group: "upcoming", label: formatDate(ms, { year: true }), detail, at: ms };
}

// A due-to's `timestamp` counts only when it is a number (or a text of digits): "" or a blank
// would read as 0, the first of January 1970.
function numericTimestamp(v: unknown): number | null {
  if (typeof v === "number") return Number.isFinite(v) ? v : null;
  if (typeof v === "string" && /^\d+$/.test(v.trim())) return Number(v.trim());
  return null;
}

const listOf = (v: unknown, split: boolean): string[] => {
  const raw = isRec(v) && "value" in v ? v.value : v;
  if (Array.isArray(raw)) return raw.map(col).filter(Boolean);
  const t = col(raw);
  if (!t) return [];
  return split ? t.split(",").map((s) => s.trim()).filter(Boolean) : [t];
};

export function taskFromRow(id: string, row: Rec, now: number): TaskItem {
  const dueCol = row["due-to"];
  const dueTs = numericTimestamp(at(dueCol, "timestamp"));
  const due = dueTs ?? (col(dueCol) || null);
  const g = dueGroupOf(due, now);
  const contact = row["associated-user"];
  const assignee = row["assigned-to"];
  const account = row.account ?? row["task-account"];
  return {
    id,
    title: col(row["task-title"]),
    type: typeOf(norm(col(row["task-type"]))),
    status: statusOf(norm(col(row["task-status"]))),
    priority: priorityOf(norm(col(row.priority))),
    dueGroup: g.group,
    dueLabel: g.label,
    dueDetail: g.detail || g.label,
    dueAt: g.at,
    contact: col(contact),
    contactEmail: firstText(at(contact, "email")),
    contactId: firstText(at(contact, "id")),
    account: col(account),
    accountId: firstText(at(account, "id")),
    dealId: firstText(at(row.deal, "id"), at(row.deal, "value")),
    dealName: firstText(at(row.deal, "name")),
    assignee: col(assignee),
    assigneeId: firstText(at(assignee, "id")),
    description: "",
    context: col(row.context ?? row["task-context"]),
    notes: listOf(row.notes ?? row["task-notes"], false),
    tags: listOf(row.tags ?? row["task-tags"], true),
    createdAtSort: now,
    createdAtLabel: "",
  };
}

// The answer's `tasks` maps ids to rows.
export function tasksFromList(data: unknown, now: number, skipped?: (id: string) => void): TaskItem[] {
  const tasks = at(data, "tasks");
  if (!isRec(tasks)) return [];
  return Object.entries(tasks).flatMap(([id, row]) => {
    if (isRec(row)) return [taskFromRow(id, row, now)];
    skipped?.(id);
    return [];
  });
}

const unlessZero = (v: unknown) => {
  const t = firstText(v);
  return t === "0" ? "" : t;
};

// GET tasks/{id}/details; an empty answer is no task.
export function taskFromDetail(id: string, data: unknown, now: number): TaskItem | null {
  const r = isRec(at(data, "task")) ? (at(data, "task") as Rec) : data;
  if (!isRec(r) || Object.keys(r).length === 0) return null;
  const g = dueGroupOf(typeof r.dueDate === "number" || typeof r.dueDate === "string" ? r.dueDate : null, now);
  const content = r.content;
  const deal = r.deal;
  const assignee = r.assignee;
  return {
    id,
    title: firstText(at(content, "title"), r.name),
    type: typeOf(norm(r.type ?? r.taskType)),
    status: statusOf(norm(r.status)),
    priority: priorityOf(norm(r.priority)),
    dueGroup: g.group,
    dueLabel: g.label,
    dueDetail: g.detail || g.label,
    dueAt: g.at,
    contact: firstText(r.name),
    contactEmail: firstText(at(r.userAttributes, "email")),
    contactId: unlessZero(r.masterId),
    account: firstText(r.company),
    accountId: unlessZero(r.accountId),
    dealId: firstText(at(deal, "id"), isRec(deal) ? undefined : deal),
    dealName: firstText(at(deal, "name")),
    assignee: firstText(at(assignee, "name"), isRec(assignee) ? undefined : assignee),
    assigneeId: firstText(at(assignee, "id"), at(assignee, "personId")),
    description: firstText(at(content, "description")),
    context: firstText(r.context),
    notes: [],
    tags: [],
    createdAtSort: now,
    createdAtLabel: "",
  };
}

// The status a toggle sends: a closed task opens, anything else completes.
export const toggledStatus = (s: TaskStatus): TaskStatus => (s === "completed" || s === "skipped" ? "open" : "completed");
export const wireStatus = (s: TaskStatus): "completed" | "skipped" | "incomplete" => (s === "open" ? "incomplete" : s);

export type TaskBucket = "overdue" | "today" | "upcoming" | "completed";
export const TASK_BUCKETS: readonly TaskBucket[] = ["overdue", "today", "upcoming", "completed"];
export function bucketFilter(bucket: TaskBucket, now: number): Rec {
  const today = startOfToday(now);
  const tomorrow = startOfTomorrow(now);
  const incomplete = { status: { $eq: "incomplete" } };
  switch (bucket) {
    case "today":
      return { $and: [{ dueDate: { $since: today } }, { dueDate: { $before: tomorrow } }, incomplete] };
    case "overdue":
      return { $and: [{ dueDate: { $before: today } }, incomplete] };
    case "upcoming":
      return { $and: [{ dueDate: { $since: tomorrow } }, incomplete] };
    case "completed":
      return { $and: [{ status: { $eq: "completed" } }] };
  }
}

const PRIORITY_RANK: Record<TaskPriority, number> = { high: 0, medium: 1, low: 2 };
const GROUP_RANK: Record<DueGroup, number> = { overdue: 0, today: 1, upcoming: 2 };
const byPriority = (a: TaskItem, b: TaskItem) => PRIORITY_RANK[a.priority] - PRIORITY_RANK[b.priority];
const byGroup = (a: TaskItem, b: TaskItem) => GROUP_RANK[a.dueGroup] - GROUP_RANK[b.dueGroup];
const byTitle = (a: TaskItem, b: TaskItem) => a.title.localeCompare(b.title);

// The orders the task model knows; the screen uses "priority".
export const TASK_ORDERS = ["priority", "name", "due", "recent"] as const;
export type TaskOrder = (typeof TASK_ORDERS)[number];
const ORDERS: Record<TaskOrder, (a: TaskItem, b: TaskItem) => number> = {
  priority: (a, b) => byPriority(a, b) || byGroup(a, b) || byTitle(a, b),
  name: (a, b) => byTitle(a, b),
  due: (a, b) => byGroup(a, b) || byPriority(a, b) || byTitle(a, b),
  // Creation order, newest first.
  recent: (a, b) => b.createdAtSort - a.createdAtSort || byTitle(a, b),
};
export const taskOrder = ORDERS.priority;

// The filters the task model knows; the screen uses "all".
export const TASK_FILTERS = ["all", "open", "overdue", "today", "upcoming", "completed"] as const;
export type TaskFilter = (typeof TASK_FILTERS)[number];
export function taskInFilter(t: TaskItem, filter: TaskFilter): boolean {
  switch (filter) {
    case "all":
      return true;
    case "open":
      return t.status === "open";
    case "completed":
      return t.status === "completed";
    default:
      return t.dueGroup === filter;
  }
}

// The texts a screen shows in place of a reader's empty title or label, in the user's language,
// so that a search finds what is on screen.
export interface TaskShownTexts {
  untitled: string;
  dueToday: string;
  recently: string;
}

export function taskMatches(t: TaskItem, search: string, shown?: TaskShownTexts): boolean {
  const q = search.trim().toLowerCase();
  if (!q) return true;
  return [
    t.title || shown?.untitled, t.type, t.contact, t.account, dueText(t, shown?.dueToday), t.priority, t.status, t.assignee, t.assigneeId, t.dealId,
    t.context, t.createdAtLabel || shown?.recently, t.dueDetail, ...t.notes, ...t.tags,
  ]
    .filter(Boolean)
    .join(" ")
    .toLowerCase()
    .includes(q);
}

// The due label a row shows: the reader leaves it empty for a task due today, whose words are
// the screen's ("Due today" in the user's language).
export const dueText = (t: TaskItem, dueToday = "") => t.dueLabel || (t.dueGroup === "today" && t.dueAt !== null ? dueToday : "");

export interface TaskListOptions {
  search?: string;
  filter?: TaskFilter;
  order?: TaskOrder;
  shown?: TaskShownTexts;
}

// The list the model gives: searched, filtered ("all" unless asked) and ordered ("priority").
export function taskList(tasks: readonly TaskItem[], { search = "", filter = "all", order = "priority", shown }: TaskListOptions = {}): TaskItem[] {
  return tasks.filter((t) => taskInFilter(t, filter) && taskMatches(t, search, shown)).sort(ORDERS[order]);
}

// The four searches joined (a task in two answers shows once), the local overrides applied.
export function joinBuckets(buckets: readonly (readonly TaskItem[])[], overrides: ReadonlyMap<string, TaskStatus>): TaskItem[] {
  const seen = new Map<string, TaskItem>();
  for (const list of buckets) for (const t of list) if (!seen.has(t.id)) seen.set(t.id, t);
  return [...seen.values()].map((t) => (overrides.has(t.id) ? { ...t, status: overrides.get(t.id)! } : t));
}

export interface TaskSection {
  group: DueGroup;
  tasks: TaskItem[];
  openCount: number;
}
export function taskSections(tasks: readonly TaskItem[], order: TaskOrder = "priority"): TaskSection[] {
  const sorted = [...tasks].sort(ORDERS[order]);
  return (["overdue", "today", "upcoming"] as const)
    .map((group) => {
      const list = sorted.filter((t) => t.dueGroup === group);
      return { group, tasks: list, openCount: list.filter((t) => t.status === "open").length };
    })
    .filter((s) => s.tasks.length > 0);
}

// Due-date choices: "today", working days ("_bday", Monday to Friday) or calendar days.
export const DUE_CHOICES = ["today", "1_bday", "3_bday", "5_bday", "1_day", "3_days", "5_days"] as const;
export type DueChoice = (typeof DUE_CHOICES)[number];

export function dueDay(choice: string, now: number): number {
  const today = startOfToday(now);
  const business = /^(\d)_bday$/.exec(choice);
  if (business) {
    let left = Number(business[1]);
    let day = today;
    while (left > 0) {
      day = addDays(day, 1);
      const wd = new Date(day).getDay();
      if (wd !== 0 && wd !== 6) left--;
    }
    return day;
  }
  const calendar = /^(\d)_days?$/.exec(choice);
  return calendar ? addDays(today, Number(calendar[1])) : today;
}

// The day of the choice at the chosen "HH:MM", or at its last millisecond without a time.
export function dueTo(choice: string, time: string | undefined, now: number): number {
  const d = new Date(dueDay(choice, now));
  const m = time ? /^(\d{2}):(\d{2})$/.exec(time) : null;
  if (m) d.setHours(Number(m[1]), Number(m[2]), 0, 0);
  else d.setHours(23, 59, 59, 999);
  return d.getTime();
}

// Every 30 minutes, valued "HH:MM" and labelled "hh:mm AM".
export const TIME_CHOICES: { value: string; label: string }[] = Array.from({ length: 48 }, (_, i) => {
  const h = Math.floor(i / 2);
  const m = i % 2 ? "30" : "00";
  const value = `${String(h).padStart(2, "0")}:${m}`;
  const h12 = h % 12 === 0 ? 12 : h % 12;
  return { value, label: `${String(h12).padStart(2, "0")}:${m} ${h < 12 ? "AM" : "PM"}` };
});
