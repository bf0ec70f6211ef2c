import { useEffect } from "react";
import { toast } from "sonner";
import { shell } from "../../shell";
import { appStore } from "../../stores/appStore";
import { captureError } from "../../lib/reporting";
import { startHudController } from "./hudController";

// Lives as long as the application shell: it must also hide the hud when a recording ends.
export function HudController() {
  useEffect(
    () =>
      startHudController({
        shell: shell(),
        store: appStore,
        toastError: (message) => void toast.error(message),
        report: (error, message) => captureError(error, { source: "hud-controller" }, { message }),
      }),
    [],
  );
  return null;
}
