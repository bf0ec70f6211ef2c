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
const ShortcutsTab = lazy(() => import("./shortcuts/ShortcutsTab"));
const RegionalTab = lazy(() => import("./regional/RegionalTab"));
const AboutTab = lazy(() => import("./about/AboutTab"));
const NotificationsTab = lazy(() => import("./notifications/NotificationsTab"));
const PermissionsTab = lazy(() => import("./permissions/PermissionsTab"));
const StagesTab = lazy(() => import("../../features/crmSettings").then((m) => ({ default: m.StagesTab })));
const TasksTab = lazy(() => import("../../features/crmSettings").then((m) => ({ default: m.TasksTab })));
const SchedulingTab = lazy(() => import("../scheduling/SchedulingTab").then((m) => ({ default: m.SchedulingTab })));

// The account's danger zone (deleting the account) goes at the foot of the Profile tab, here.
const dangerZone = null;

function Profile() {
  return <ProfileTab dangerZone={dangerZone} />;
}

export const SETTINGS_TABS: Readonly<Record<string, ComponentType>> = {
  "profile:profile": Profile,
  "profile:connections": ConnectionsTab,
  "profile:audio": PermissionsTab,
  "profile:security": notBuilt("settings.tabs.security"),
  "profile:shortcuts": ShortcutsTab,
  "profile:regional": RegionalTab,
  "profile:about": AboutTab,
  "organization:general": notBuilt("settings.tabs.general"),
  "organization:members": notBuilt("settings.tabs.members"),
  "project:general": notBuilt("settings.tabs.general"),
  "project:meetings": notBuilt("settings.tabs.meetings"),
  "project:stages": StagesTab,
  "project:tasks": TasksTab,
  "project:scheduling": SchedulingTab,
  "project:knowledge-base": notBuilt("settings.tabs.knowledgeBase"),
  "project:notifications": NotificationsTab,
};
