// The command palette: a search field over the palette's commands, in two groups. Choosing one runs
// its action and closes the palette; Escape closes it, and focus goes back where it was.

import { useEffect, useRef } from "react";
import { Command } from "cmdk";
import { useLocation, useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import { Dialog } from "../../components";
import type { TextKey } from "../../i18n";
import { commandPalette, useCommandPaletteOpen } from "../../features/desktop/palette";
import { KEY_ACTIONS } from "../../features/desktop/keyBindings";
import { runAction, type InAppActionId } from "./actions";
import "./commandPalette.css";
import "../../i18n/chunkTexts/desktop";

export const PALETTE_GROUPS: readonly { heading: TextKey; actions: readonly InAppActionId[] }[] = [
  { heading: "desktop.palette.navigation", actions: ["goHome", "goMeetings", "goTasks", "goDeals"] },
  { heading: "desktop.palette.general", actions: ["newMeeting", "openSettings", "toggleChat"] },
];

const labelOf = (id: InAppActionId): TextKey => KEY_ACTIONS.find((a) => a.id === id)!.label;

// Opened by a key rather than a trigger: the dialog has nothing to give the focus back to, so the
// palette gives it to what had it, once the dialog has let it go.
function useFocusReturn(open: boolean) {
  const wasOpen = useRef(open);
  useEffect(() => {
    if (wasOpen.current && !open) {
      const timer = setTimeout(() => commandPalette.returnFocus(), 0);
      wasOpen.current = open;
      return () => clearTimeout(timer);
    }
    wasOpen.current = open;
  }, [open]);
}

export function CommandPalette() {
  const { t } = useTranslation();
  const open = useCommandPaletteOpen();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  useFocusReturn(open);
  const choose = (id: InAppActionId) => {
    runAction(id, { navigate: (path) => void navigate(path), pathname });
    commandPalette.close();
  };
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? commandPalette.open() : commandPalette.close())} title={t("desktop.palette.title")}>
      <Command label={t("desktop.palette.title")} loop className="command-palette" data-command-palette>
        <Command.Input className="command-palette-input" placeholder={t("desktop.palette.search")} aria-label={t("desktop.palette.search")} autoFocus />
        <Command.List className="command-palette-list">
          <Command.Empty className="command-palette-empty">{t("desktop.palette.empty")}</Command.Empty>
          {PALETTE_GROUPS.map((group) => (
            <Command.Group key={group.heading} heading={t(group.heading)} className="command-palette-group">
              {group.actions.map((id) => (
                <Command.Item key={id} value={t(labelOf(id))} onSelect={() => choose(id)} className="command-palette-item" data-action={id}>
                  {t(labelOf(id))}
                </Command.Item>
              ))}
            </Command.Group>
          ))}
        </Command.List>
      </Command>
    </Dialog>
  );
}
