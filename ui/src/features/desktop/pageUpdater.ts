// The page's update service: the shell's updater, offers and failures as toasts, restarts through
// the program. Settings checks and installs through it too.

import { toast } from "sonner";
import { shell } from "../../shell";
import { i18n } from "../../i18n";
import { captureError } from "../../lib/reporting";
import { onPageReset } from "../../lib/pageReset";
import { recordingSettled } from "../recording/page";
import { restart } from "./process";
import { createUpdateService, type UpdateService } from "./updater";
import "../../i18n/chunkTexts/desktop";

export const UPDATE_TOAST_ID = "update-available";

let service: UpdateService | undefined;
let checkedAtStart = false;
onPageReset(() => {
  service = undefined;
  checkedAtStart = false;
});

export function pageUpdates(): UpdateService {
  return (service ??= createUpdateService({
    updater: shell().updater,
    texts: {
      available: (version) => i18n.t("desktop.updates.available", { version }),
      latest: () => i18n.t("desktop.updates.latest"),
      installing: (version) => i18n.t("desktop.updates.installing", { version }),
      checkFailed: () => i18n.t("desktop.updates.checkFailed"),
      installFailed: () => i18n.t("desktop.updates.installFailed"),
      restartsAfterRecording: () => i18n.t("desktop.updates.restartsAfterRecording"),
    },
    offer(update, install) {
      toast.info(i18n.t("desktop.updates.offered", { version: update.version }), {
        id: UPDATE_TOAST_ID,
        duration: Number.POSITIVE_INFINITY,
        closeButton: true,
        action: {
          label: i18n.t("desktop.updates.install"),
          // The offer stays while the installation runs; a second press is ignored.
          onClick: (e) => {
            e.preventDefault();
            install();
          },
        },
      });
    },
    info: (message) => void toast.info(message),
    error: (message) => void toast.error(message),
    report: (error, source) => captureError(error, { source }),
    restart: () => restart(),
    recordingSettled,
  }));
}

// The one quiet check of a page, however often its root gate mounts.
export function checkForUpdatesAtStart(): void {
  if (checkedAtStart) return;
  checkedAtStart = true;
  void pageUpdates().checkQuietly();
}
