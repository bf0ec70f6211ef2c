// Which component each settings tab shows, by "group:tab". Every tab loads with its own chunk.
// Tabs that are not built yet say so.

import { lazy, type ComponentType } from "react";
import type { TextKey } from "../../i18n";
import { NotBuilt } from "../placeholder/NotBuilt";

const notBuilt = (titleKey: TextKey): ComponentType =>
  function NotBuiltTab() {
    return <NotBuilt titleKey={titleKey} />;
  };

const ProfileTab = lazy(() => import("./profile/ProfileTab"));
const ConnectionsTab = lazy(() => import("./connections/ConnectionsTab"));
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
  "profile:audio": notBuilt("settings.tabs.audio"),
  "profile:security": SecurityTab,
  "profile:shortcuts": notBuilt("settings.tabs.shortcuts"),
  "profile:regional": notBuilt("settings.tabs.regional"),
  "profile:about": notBuilt("settings.tabs.about"),
  "organization:general": OrgGeneralTab,
  "organization:members": MembersTab,
  "project:general": ProjectGeneralTab,
  "project:meetings": ProjectMeetingsTab,
  "project:stages": StagesTab,
  "project:tasks": TasksTab,
  "project:scheduling": SchedulingTab,
  "project:knowledge-base": KnowledgeBaseTab,
  "project:notifications": notBuilt("settings.tabs.notifications"),
};
