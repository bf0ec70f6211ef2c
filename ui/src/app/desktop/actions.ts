// What the in-app key bindings and the command palette run.

import { appStore } from "../../stores/appStore";
import { displayedView } from "../../lib/panels";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { openInstantMeeting } from "../../features/recording/page";
import { commandPalette } from "../../features/desktop/palette";
import type { ActionId } from "../../features/desktop/keyBindings";

export type InAppActionId = Exclude<ActionId, "note" | "record">;

export interface ActionContext {
  navigate(path: string): void;
  pathname: string;
}

function openSettingsPanel(ctx: ActionContext) {
  ctx.navigate("/settings");
  appStore.setActivePanel("settings");
}

export function openPaletteByShortcut(): void {
  if (commandPalette.isOpen()) return;
  commandPalette.open();
  track(AnalyticsEvent.COMMAND_PALETTE_OPENED, { trigger: "shortcut" });
}

export function runAction(id: InAppActionId, ctx: ActionContext): void {
  switch (id) {
    case "toggleChat":
      appStore.update("chat", (s) => ({ chatOpen: !s.chatOpen }));
      return;
    case "openSettings":
      // The settings route shows beneath an open recording panel too. The store's panel says where
      // the user is: the path of the last render can still be the one a navigation is leaving.
      if (appStore.getSnapshot().activePanel === "settings" || displayedView(appStore.getSnapshot()) === "settings") {
        ctx.navigate("/");
        appStore.setActivePanel(null);
      } else {
        openSettingsPanel(ctx);
      }
      return;
    case "newMeeting":
      openInstantMeeting();
      return;
    case "showShortcuts":
      openSettingsPanel(ctx);
      appStore.setSettingsNavTab("profile", "shortcuts");
      return;
    case "commandPalette":
    case "search":
      openPaletteByShortcut();
      return;
    case "goHome":
      ctx.navigate("/");
      appStore.setActivePanel(null);
      return;
    case "goMeetings":
      ctx.navigate("/meetings");
      return;
    case "goTasks":
      ctx.navigate("/tasks");
      return;
    case "goDeals":
      ctx.navigate("/deals");
      return;
  }
}
