// The priority and due date a new task starts with, kept in the preferences file. A stored pair
// with either member outside its list is no pair at all: the defaults replace it whole.

import { useMemo, useSyncExternalStore } from "react";
import { addBreadcrumb } from "../lib/reporting";
import type { PreferencesStore, TaskDefaults } from "./preferencesStore";

export const TASK_PRIORITIES = ["high", "medium", "low"] as const;
export const TASK_DUE_DATES = ["today", "1_bday", "3_bday", "5_bday", "1_day", "3_days", "5_days"] as const;
export const DEFAULT_TASK_DEFAULTS: TaskDefaults = { priority: "medium", dueDate: "5_days" };

const valid = (v: unknown): v is TaskDefaults =>
  v !== null &&
  typeof v === "object" &&
  (TASK_PRIORITIES as readonly unknown[]).includes((v as TaskDefaults).priority) &&
  (TASK_DUE_DATES as readonly unknown[]).includes((v as TaskDefaults).dueDate);

export const readTaskDefaults = (stored: unknown): TaskDefaults => (valid(stored) ? { ...stored } : { ...DEFAULT_TASK_DEFAULTS });

export interface TaskDefaultsStore {
  // Neither rejects: a failed load runs on the defaults, a failed save keeps the pair for this
  // page; each leaves its breadcrumb.
  initialize(): Promise<void>;
  getDefaults(): TaskDefaults;
  // Merges the valid members of `changes` and saves the pair; an invalid member is ignored.
  setDefaults(changes: Partial<TaskDefaults>): Promise<void>;
  subscribe(listener: () => void): () => void;
}

export function createTaskDefaultsStore(prefs: PreferencesStore): TaskDefaultsStore {
  return {
    async initialize() {
      if (!(await prefs.load())) addBreadcrumb("preferences", "task defaults load failed", "warning");
    },
    getDefaults: () => readTaskDefaults(prefs.get("taskDefaults")),
    async setDefaults(changes) {
      const next = { ...readTaskDefaults(prefs.get("taskDefaults")) };
      if ((TASK_PRIORITIES as readonly unknown[]).includes(changes.priority)) next.priority = changes.priority!;
      if ((TASK_DUE_DATES as readonly unknown[]).includes(changes.dueDate)) next.dueDate = changes.dueDate!;
      if (!(await prefs.save("taskDefaults", next))) addBreadcrumb("preferences", "task defaults save failed", "warning");
    },
    subscribe: (listener) => prefs.subscribe(listener),
  };
}

// The current defaults, re-rendering when they change (the create drawer and the settings tab).
export function useTaskDefaults(store: TaskDefaultsStore): TaskDefaults {
  const json = useSyncExternalStore(store.subscribe, () => JSON.stringify(store.getDefaults()));
  return useMemo(() => JSON.parse(json) as TaskDefaults, [json]);
}
