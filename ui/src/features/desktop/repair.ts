import { useEffect, useState } from "react";
import { shell } from "../../shell";
import { captureError, reportError } from "../../lib/reporting";
import { restart } from "./process";

// Repair is offered once the daemon failed to start twice in a row, or when the native side says so.
// A failed repair leaves `failure`: the native side's text (a plain text, such as why this copy of
// the program cannot be repaired), or "" when it gave none, for the screen's own words.
export function useRepair() {
  const [available, setAvailable] = useState(false);
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    shell()
      .invoke<number>("get_daemon_repair_status")
      .then(
        (failures) => live && typeof failures === "number" && failures >= 2 && setAvailable(true),
        (error) => reportError(error, undefined, "[daemon-repair] get_daemon_repair_status failed"),
      );
    const unlisten = shell().listen("daemon-repair-needed", () => setAvailable(true));
    return () => {
      live = false;
      void unlisten.then((u) => u());
    };
  }, []);
  const repair = async () => {
    if (running) return;
    setRunning(true);
    setFailure(null);
    try {
      await shell().invoke("repair_installation");
    } catch (error) {
      captureError(error, { source: "daemon-repair" }, { message: "[daemon-repair] repair_installation failed" });
      setFailure(typeof error === "string" ? error.trim() : "");
      setRunning(false);
      return;
    }
    await restart();
  };
  return { available, running, failure, repair };
}
