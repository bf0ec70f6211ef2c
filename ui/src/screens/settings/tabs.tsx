// Which component each settings tab shows, by "group:tab". Every tab loads with its own chunk.

import { lazy, type ComponentType } from "react";

const ProfileTab = lazy(() => import("./profile/ProfileTab"));
const ConnectionsTab = lazy(() => import("./connections/ConnectionsTab"));
const ShortcutsTab = lazy(() => import("./shortcuts/ShortcutsTab"));
const RegionalTab = lazy(() => import("./regional/RegionalTab"));
const AboutTab = lazy(() => import("./about/AboutTab"));
const NotificationsTab = lazy(() => import("./notifications/NotificationsTab"));
const PermissionsTab = lazy(() => import("./permissions/PermissionsTab"));
const StagesTab = lazy(() => import("../../features/crmSettings").then((m) => ({ default: m.StagesTab })));
const TasksTab = lazy(() => import("../../features/crmSettings").then((m) => ({ default: m.TasksTab })));
const SchedulingTab = lazy(() => import("../scheduling/SchedulingTab").then((m) => ({ default: m.SchedulingTab })));
const SecurityTab = lazy(() => import("./security/SecurityTab"));
const DangerZone = lazy(() => import("./security/DangerZone"));
const OrgGeneralTab = lazy(() => import("./workspace/OrgGeneralTab"));
const MembersTab = lazy(() => import("./workspace/MembersTab"));
const ProjectGeneralTab = lazy(() => import("./workspace/ProjectGeneralTab"));
const ProjectMeetingsTab = lazy(() => import("./workspace/ProjectMeetingsTab"));
const KnowledgeBaseTab = lazy(() => import("./workspace/KnowledgeBaseTab"));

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
