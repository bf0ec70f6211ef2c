// Which component each settings tab shows, by "group:tab". Every tab loads with its own chunk.

import { lazy, type ComponentType } from "react";

const chunks: (() => Promise<unknown>)[] = [];

// A tab's component from its chunk, which `preloadSettingsTabs` can also fetch ahead.
function tab<Load extends Parameters<typeof lazy>[0]>(load: Load) {
  chunks.push(load);
  return lazy(load);
}

// Fetches every tab's code, so that a first visit to a tab waits only for its drawing; the module
// loader keeps each chunk once loaded, so this costs nothing after the first call.
export function preloadSettingsTabs(): Promise<unknown> {
  return Promise.allSettled(chunks.map((load) => load()));
}

const ProfileTab = tab(() => import("./profile/ProfileTab"));
const ConnectionsTab = tab(() => import("./connections/ConnectionsTab"));
const ShortcutsTab = tab(() => import("./shortcuts/ShortcutsTab"));
const RegionalTab = tab(() => import("./regional/RegionalTab"));
const AboutTab = tab(() => import("./about/AboutTab"));
const NotificationsTab = tab(() => import("./notifications/NotificationsTab"));
const PermissionsTab = tab(() => import("./permissions/PermissionsTab"));
const StagesTab = tab(() => import("../../features/crmSettings").then((m) => ({ default: m.StagesTab })));
const TasksTab = tab(() => import("../../features/crmSettings").then((m) => ({ default: m.TasksTab })));
const SchedulingTab = tab(() => import("../scheduling/SchedulingTab").then((m) => ({ default: m.SchedulingTab })));
const SecurityTab = tab(() => import("./security/SecurityTab"));
const DangerZone = tab(() => import("./security/DangerZone"));
const OrgGeneralTab = tab(() => import("./workspace/OrgGeneralTab"));
const MembersTab = tab(() => import("./workspace/MembersTab"));
const ProjectGeneralTab = tab(() => import("./workspace/ProjectGeneralTab"));
const ProjectMeetingsTab = tab(() => import("./workspace/ProjectMeetingsTab"));
const KnowledgeBaseTab = tab(() => import("./workspace/KnowledgeBaseTab"));

// The account's danger zone (deleting the account) goes at the foot of the Profile tab, here.
const dangerZone = <DangerZone />;

function Profile() {
  return <ProfileTab dangerZone={dangerZone} />;
}

export const SETTINGS_TABS: Readonly<Record<string, ComponentType>> = {
  "profile:profile": Profile,
  "profile:connections": ConnectionsTab,
  "profile:audio": PermissionsTab,
  "profile:security": SecurityTab,
  "profile:shortcuts": ShortcutsTab,
  "profile:regional": RegionalTab,
  "profile:about": AboutTab,
  "organization:general": OrgGeneralTab,
  "organization:members": MembersTab,
  "project:general": ProjectGeneralTab,
  "project:meetings": ProjectMeetingsTab,
  "project:stages": StagesTab,
  "project:tasks": TasksTab,
  "project:scheduling": SchedulingTab,
  "project:knowledge-base": KnowledgeBaseTab,
  "project:notifications": NotificationsTab,
};
