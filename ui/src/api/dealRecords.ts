// Deals and the pipeline as the board and the detail show them. Pure: no I/O, no React.

import { at, firstText, isRec, textOf, type Rec } from "./crmValues";

export const DEAL_TYPES = ["new_business", "upsell", "renewal", "cross_sell", "other"] as const;
export const DEAL_PRIORITIES = ["low", "medium", "high", "urgent"] as const;
export type DealType = (typeof DEAL_TYPES)[number];
export type DealPriority = (typeof DEAL_PRIORITIES)[number];

export interface DealSummary {
  id: string;
  name: string;
  stage: string;
  accountId: string;
  accountName: string;
  value: number | null;
  closeDate: string;
  lastActivity: string;
  createdAtMs: number | null;
  owner: string;
  ownerName: string;
  ownerPictureUrl: string;
  dealPriority: DealPriority | null;
  dealType: DealType | null;
  tags: string[];
  flags: unknown[];
  tasks: { title?: string; dueDate?: string; priority?: string; assigneeId?: string }[];
  callHistory: { date?: string; summary?: string; outcome?: string }[];
  meddpicc: Rec;
}

export const DEAL_ATTRIBUTES = ["id", "name", "stageId", "amount", "accountId", "createDate", "closeDate", "ownerId", "priority", "type", "tags"] as const;

const valueOf = (v: unknown): unknown => (isRec(v) ? v.value : v);
const cutComma = (t: string) => t.split(",")[0]?.trim() ?? "";

const MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];
// The text without a trailing AM or PM (any case) and the blanks around it. Cut by hand: a pattern
// anchored at the end is tried from every blank before it, which JavaScriptCore does in time that
// grows with the square of the blanks (a date followed by 80,000 of them held the window 6 s).
export function withoutMeridiem(text: string): string {
  const t = text.trimEnd();
  const tail = t.slice(-2).toLowerCase();
  return (tail === "am" || tail === "pm" ? t.slice(0, -2) : t).trim();
}

// "Mar 4, 2026 14:05" (a trailing AM/PM dropped) as local time.
export function readCreateDate(text: string): number | null {
  const m = /^([A-Za-z]{3})\s+(\d{1,2}),\s*(\d{4})\s+(\d{1,2}):(\d{2})/.exec(withoutMeridiem(text));
  if (!m) return null;
  const month = MONTHS.indexOf(m[1].toLowerCase());
  if (month < 0) return null;
  const t = new Date(Number(m[3]), month, Number(m[2]), Number(m[4]), Number(m[5])).getTime();
  return Number.isFinite(t) ? t : null;
}

export function amountOf(v: unknown): number | null {
  const raw = valueOf(v);
  if (typeof raw === "number") return Number.isFinite(raw) ? raw : null;
  const t = textOf(raw).replace(/[$,]/g, "").trim();
  if (t === "") return null;
  const n = Number(t);
  return Number.isFinite(n) ? n : null;
}

function tagsOf(v: unknown): string[] {
  const raw = valueOf(v);
  if (Array.isArray(raw)) return raw.map(textOf).filter(Boolean);
  const t = textOf(raw).trim();
  if (!t) return [];
  try {
    const parsed: unknown = JSON.parse(t);
    if (Array.isArray(parsed) && parsed.every((x) => typeof x === "string")) return parsed;
  } catch {
    // not JSON: split below
  }
  return t.includes(",") ? t.split(",").map((s) => s.trim()).filter(Boolean) : [t];
}

export function dealFromRecord(id: string, r: Rec): DealSummary {
  const stage = r.stageId;
  const account = r.accountId;
  const owner = r.ownerId;
  const create = r.createDate;
  const createText = textOf(valueOf(create));
  const localMillis = Number(at(create, "localMillis"));
  const priority = textOf(valueOf(r.priority)).toLowerCase();
  const type = textOf(valueOf(r.type)).toLowerCase();
  return {
    id,
    // Empty when the record names none: the screen shows its own words for it.
    name: firstText(valueOf(r.name), at(r.name, "name")),
    stage: firstText(at(stage, "name"), valueOf(stage)) || "Unknown",
    accountId: firstText(valueOf(account)),
    accountName: firstText(at(account, "name")),
    value: amountOf(r.amount),
    closeDate: cutComma(textOf(valueOf(r.closeDate))),
    lastActivity: cutComma(createText) || "Unknown",
    createdAtMs: Number.isFinite(localMillis) && localMillis > 0 ? localMillis : readCreateDate(createText),
    owner: firstText(valueOf(owner)),
    ownerName: firstText(at(owner, "name")),
    ownerPictureUrl: firstText(at(owner, "pictureUrl")),
    dealPriority: (DEAL_PRIORITIES as readonly string[]).includes(priority) ? (priority as DealPriority) : null,
    dealType: (DEAL_TYPES as readonly string[]).includes(type) ? (type as DealType) : null,
    tags: tagsOf(r.tags),
    flags: [],
    tasks: [],
    callHistory: [],
    meddpicc: {},
  };
}

// The answer's `deals` maps ids to records; entries that are not objects are left out.
export function dealsFromList(data: unknown, skipped?: (id: string) => void): DealSummary[] {
  const deals = at(data, "deals");
  if (!isRec(deals)) return [];
  return Object.entries(deals).flatMap(([id, r]) => {
    if (isRec(r)) return [dealFromRecord(id, r)];
    skipped?.(id);
    return [];
  });
}

// A deal the daemon sent: used when it has the board's fields, else read like a cloud record.
export function dealFromDaemon(d: unknown): DealSummary | null {
  if (!isRec(d)) return null;
  const id = firstText(d.id);
  if (!id) return null;
  if (typeof d.stage === "string" && (typeof d.value === "number" || d.value === null || d.value === undefined)) {
    return {
      ...dealFromRecord(id, {}),
      name: firstText(d.name),
      stage: d.stage.trim(),
      accountId: firstText(d.accountId),
      accountName: firstText(d.accountName),
      value: typeof d.value === "number" && Number.isFinite(d.value) ? d.value : null,
      closeDate: firstText(d.closeDate),
      lastActivity: firstText(d.lastActivity) || "Unknown",
      createdAtMs: typeof d.createdAtMs === "number" ? d.createdAtMs : null,
      owner: firstText(d.owner),
      ownerName: firstText(d.ownerName),
      dealPriority: (DEAL_PRIORITIES as readonly unknown[]).includes(d.dealPriority) ? (d.dealPriority as DealPriority) : null,
      dealType: (DEAL_TYPES as readonly unknown[]).includes(d.dealType) ? (d.dealType as DealType) : null,
      tags: Array.isArray(d.tags) ? d.tags.map(textOf).filter(Boolean) : [],
      flags: Array.isArray(d.flags) ? d.flags : [],
    };
  }
  return dealFromRecord(id, d);
}

export interface PipelineStage {
  id: string;
  name: string;
}
export const DEFAULT_PIPELINE: PipelineStage[] = ["Discovery", "Proposal", "Negotiation", "Closed Won", "Closed Lost"].map((name, i) => ({ id: String(i + 1), name }));

// `dealPipelineSettings.stages` of the last project: keys sorted as numbers.
export function pipelineOf(lastProject: unknown): PipelineStage[] {
  const stages = at(at(lastProject, "dealPipelineSettings"), "stages");
  if (!isRec(stages)) return DEFAULT_PIPELINE;
  const list = Object.entries(stages)
    .filter(([, v]) => firstText(at(v, "name")) !== "")
    .sort(([a], [b]) => Number(a) - Number(b) || a.localeCompare(b))
    .map(([id, v]) => ({ id, name: firstText(at(v, "name")) }));
  return list.length ? list : DEFAULT_PIPELINE;
}

// The stages in their order, numbered from "1".
export function pipelineSettings(names: readonly string[]): { stages: Record<string, { name: string }> } {
  return { stages: Object.fromEntries(names.map((name, i) => [String(i + 1), { name }])) };
}

// Stage names are compared trimmed and without case: "Won" and " won" would be one column.
const stageKey = (name: string) => name.trim().toLocaleLowerCase();
export const stageNameTaken = (pipeline: readonly PipelineStage[], name: string) => pipeline.some((s) => stageKey(s.name) === stageKey(name));

// A stage added after these: its key the next number.
export function newStage(pipeline: readonly PipelineStage[], name: string): PipelineStage {
  const top = pipeline.reduce((n, s) => Math.max(n, Number(s.id) || 0), 0);
  return { id: String(top + 1), name: name.trim() };
}

export const stageIdOf = (pipeline: readonly PipelineStage[], name: string) => pipeline.find((s) => s.name === name)?.id ?? null;

export function dealMatches(d: DealSummary, search: string): boolean {
  const q = search.trim().toLowerCase();
  if (!q) return true;
  // The deal has no pipeline of its own to search: every deal is in the project's one pipeline.
  const parts = [
    d.name, d.accountName, d.stage, d.closeDate, d.owner, d.ownerName, d.dealType ?? "", d.dealPriority ?? "", d.lastActivity,
    ...d.tags, ...d.flags.map(textOf), ...Object.keys(d.meddpicc),
    ...d.tasks.flatMap((t) => [t.title, t.dueDate, t.priority, t.assigneeId]),
    ...d.callHistory.flatMap((c) => [c.date, c.summary, c.outcome]),
  ];
  return parts.filter(Boolean).join(" ").toLowerCase().includes(q);
}

// The board's order: oldest created first (deals without a date last), then by name.
export function boardOrder(a: DealSummary, b: DealSummary): number {
  if (a.createdAtMs !== b.createdAtMs) {
    if (a.createdAtMs === null) return 1;
    if (b.createdAtMs === null) return -1;
    return a.createdAtMs - b.createdAtMs;
  }
  return a.name.localeCompare(b.name);
}

// Days since a deal's last activity: "today" 0, "yesterday" 1, "3 days ago" 3; none for any
// other text.
export function daysSinceActivity(lastActivity: string): number | null {
  const t = lastActivity.trim().toLowerCase();
  if (t === "today") return 0;
  if (t === "yesterday") return 1;
  const m = /^(\d+)\s+days?\s+ago$/.exec(t);
  return m ? Number(m[1]) : null;
}

const byValue = (a: DealSummary, b: DealSummary) => (b.value ?? -Infinity) - (a.value ?? -Infinity) || 0;
const byName = (a: DealSummary, b: DealSummary) => a.name.localeCompare(b.name);
const overdueTasks = (d: DealSummary, now: number) => d.tasks.filter((t) => t.dueDate && Date.parse(t.dueDate) < now).length;

// The orders the deal model knows; the board uses "createDate".
export const DEAL_SORTS = ["createDate", "name", "value", "recent", "attention"] as const;
export type DealSort = (typeof DEAL_SORTS)[number];
export function dealOrder(sort: DealSort, now: number = Date.now()): (a: DealSummary, b: DealSummary) => number {
  switch (sort) {
    case "createDate":
      return boardOrder;
    case "name":
      return byName;
    case "value":
      return byValue;
    case "recent":
      return (a, b) => {
        const da = daysSinceActivity(a.lastActivity);
        const db = daysSinceActivity(b.lastActivity);
        if (da !== db) return da === null ? 1 : db === null ? -1 : da - db;
        return byValue(a, b);
      };
    case "attention":
      return (a, b) => b.flags.length + overdueTasks(b, now) - (a.flags.length + overdueTasks(a, now)) || byValue(a, b) || byName(a, b);
  }
}

export const sortDeals = (deals: readonly DealSummary[], sort: DealSort, now?: number) => [...deals].sort(dealOrder(sort, now));

export const UNASSIGNED = "Unassigned";
export interface BoardColumn {
  stage: string;
  stageId: string | null;
  deals: DealSummary[];
  totalValue: number;
  attentionCount: number;
}

// One column per pipeline stage (empty ones too), then the other stages found, by name; a blank
// stage goes to "Unassigned", last.
export function boardColumns(deals: readonly DealSummary[], pipeline: readonly PipelineStage[]): BoardColumn[] {
  const byStage = new Map<string, DealSummary[]>();
  for (const d of [...deals].sort(boardOrder)) {
    const stage = d.stage.trim() || UNASSIGNED;
    byStage.set(stage, [...(byStage.get(stage) ?? []), d]);
  }
  // A pipeline saved with one name twice (before names were checked) shows one column for it.
  const names = [...new Set(pipeline.map((s) => s.name))];
  const others = [...byStage.keys()].filter((s) => !names.includes(s) && s !== UNASSIGNED).sort((a, b) => a.localeCompare(b));
  const order = [...names, ...others, ...(byStage.has(UNASSIGNED) ? [UNASSIGNED] : [])];
  return order.map((stage) => {
    const list = byStage.get(stage) ?? [];
    return {
      stage,
      stageId: stageIdOf(pipeline, stage),
      deals: list,
      totalValue: list.reduce((s, d) => s + (d.value ?? 0), 0),
      attentionCount: list.filter((d) => d.flags.length > 0).length,
    };
  });
}

// A move the board sends: only to another stage that the pipeline knows.
export function stageMove(deal: DealSummary, target: BoardColumn): { stageId: string } | null {
  if (deal.stage.trim() === target.stage || (deal.stage.trim() === "" && target.stage === UNASSIGNED)) return null;
  return target.stageId ? { stageId: target.stageId } : null;
}

// The board with one deal moved, shown while its change is on its way.
export function withStage(deals: readonly DealSummary[], dealId: string, stage: string): DealSummary[] {
  return deals.map((d) => (d.id === dealId ? { ...d, stage } : d));
}

export const priorityOpacity = (p: DealPriority | null) => (p === "high" || p === "urgent" ? 1 : p === "medium" ? 0.4 : 0.2);
