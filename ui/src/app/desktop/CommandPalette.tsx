// The command palette: a search field over the palette's commands, in two groups. Choosing one runs
// its action and closes the palette; Escape closes it, and focus goes back where it was.

import { Command } from "cmdk";
import { Dialog as RadixDialog } from "radix-ui";
import { useLocation, useNavigate } from "react-router";
import { useTranslation } from "react-i18next";
import type { TextKey } from "../../i18n";
import { commandPalette, useCommandPaletteOpen } from "../../features/desktop/palette";
import { KEY_ACTIONS } from "../../features/desktop/keyBindings";
import { runAction, type InAppActionId } from "./actions";
import "./commandPalette.css";

export const PALETTE_GROUPS: readonly { heading: TextKey; actions: readonly InAppActionId[] }[] = [
  { heading: "desktop.palette.navigation", actions: ["goHome", "goMeetings", "goTasks", "goDeals"] },
  { heading: "desktop.palette.general", actions: ["newMeeting", "openSettings", "toggleChat"] },
];

const labelOf = (id: InAppActionId): TextKey => KEY_ACTIONS.find((a) => a.id === id)!.label;

export function CommandPalette() {
  const { t } = useTranslation();
  const open = useCommandPaletteOpen();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const choose = (id: InAppActionId) => {
    runAction(id, { navigate: (path) => void navigate(path), pathname });
    commandPalette.close();
  };
  return (
    <RadixDialog.Root open={open} onOpenChange={(next) => (next ? commandPalette.open() : commandPalette.close())}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="command-palette-overlay" />
        <RadixDialog.Content
          className="command-palette"
          aria-describedby={undefined}
          data-command-palette
          // Opened by a key, not a trigger: focus goes back to what had it.
          onCloseAutoFocus={(e) => {
            if (commandPalette.returnFocus()) e.preventDefault();
          }}
        >
          <RadixDialog.Title className="sr-only">{t("desktop.palette.title")}</RadixDialog.Title>
          <Command label={t("desktop.palette.title")} loop>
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
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
