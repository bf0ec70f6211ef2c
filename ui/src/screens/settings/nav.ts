// The settings view's groups and their tabs, in the order the sidebar lists them, and the names
// analytics records for a selection.

import type { TextKey } from "../../i18n";

export type SettingsGroupId = "profile" | "organization" | "project";

export interface SettingsTabEntry {
  id: string;
  label: TextKey;
}

export interface SettingsGroup {
  id: SettingsGroupId;
  heading: TextKey;
  tabs: readonly SettingsTabEntry[];
}

export const SETTINGS_GROUPS: readonly SettingsGroup[] = [
  {
    id: "profile",
    heading: "settings.groups.profile",
    tabs: [
      { id: "profile", label: "settings.tabs.profile" },
      { id: "connections", label: "settings.tabs.connections" },
      { id: "audio", label: "settings.tabs.audio" },
      { id: "security", label: "settings.tabs.security" },
      { id: "shortcuts", label: "settings.tabs.shortcuts" },
      { id: "regional", label: "settings.tabs.regional" },
      { id: "about", label: "settings.tabs.about" },
    ],
  },
  {
    id: "organization",
    heading: "settings.groups.organization",
    tabs: [
      { id: "general", label: "settings.tabs.general" },
      { id: "members", label: "settings.tabs.members" },
    ],
  },
  {
    id: "project",
    heading: "settings.groups.project",
    tabs: [
      { id: "general", label: "settings.tabs.general" },
      { id: "meetings", label: "settings.tabs.meetings" },
      { id: "stages", label: "settings.tabs.stages" },
      { id: "tasks", label: "settings.tabs.tasks" },
      { id: "scheduling", label: "settings.tabs.scheduling" },
      { id: "knowledge-base", label: "settings.tabs.knowledgeBase" },
      { id: "notifications", label: "settings.tabs.notifications" },
    ],
  },
];

export function findTab(group: string, tab: string): SettingsTabEntry | undefined {
  return SETTINGS_GROUPS.find((g) => g.id === group)?.tabs.find((t) => t.id === tab);
}

// "profile:shortcuts", and the path analytics records for it.
export const viewOf = (group: string, tab: string) => `${group}:${tab}`;
export const viewPath = (view: string) => `settings#${view}`;
