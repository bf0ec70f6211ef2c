import { useLayoutEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import { useLogOut } from "../daemon/logOut";
import type { useRepair } from "../daemon/repair";
import { useCopy } from "../lib/clipboard";
import { continueBootSpinner } from "./bootSplash";
import type { DaemonLink } from "../daemon/link";

export const DAEMON_LOG_PATH = "~/.corvane/daemon.log";

// The start-up splash; the same as the static one index.html shows before React runs. `gate` is
// false while the page itself is still loading, before the root gate exists.
export function Splash({ text, gate = true }: { text: string; gate?: boolean }) {
  const spinner = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => continueBootSpinner(spinner.current), []);
  return (
    <div className="splash" role="status" data-gate={gate ? "splash" : undefined}>
      <div className="spinner" aria-hidden ref={spinner} />
      <p>{text}</p>
    </div>
  );
}

// "Log Out" and "Copy details", shared by the gate's error screens.
function CommonActions({ logOutFailure, details }: { logOutFailure: string; details: () => string[] }) {
  const { t } = useTranslation();
  const [copied, copy] = useCopy();
  const logOut = useLogOut(logOutFailure);
  return (
    <>
      <button type="button" onClick={() => void logOut()}>
        {t("common.logOut")}
      </button>
      <button type="button" onClick={() => void copy(details().join("\n"))}>
        {copied ? t("common.copied") : t("common.copyDetails")}
      </button>
    </>
  );
}

const now = () => new Date().toISOString();

export function DaemonErrorScreen({ link, repair }: { link: DaemonLink; repair: ReturnType<typeof useRepair> }) {
  const { t } = useTranslation();
  const title = t("status.daemonConnectionError");
  return (
    <section className="gate-error" data-gate="daemon-error" role="alert">
      <h1>{title}</h1>
      <p>{t("status.daemonConnectionErrorBody", { path: DAEMON_LOG_PATH })}</p>
      <div className="actions">
        {repair.available && (
          <button type="button" disabled={repair.running} onClick={() => void repair.repair()}>
            {repair.running ? t("status.repairing") : t("status.repairInstallation")}
          </button>
        )}
        <button type="button" onClick={() => link.retry()}>
          {t("common.retry")}
        </button>
        <CommonActions
          logOutFailure="[DaemonConnectionError] request_daemon_logout failed"
          details={() => [`Error: ${title}`, `Time: ${now()}`, `Log: ${DAEMON_LOG_PATH}`]}
        />
      </div>
    </section>
  );
}

export function BootstrapErrorScreen({ onRetry }: { onRetry(): void }) {
  const { t } = useTranslation();
  const title = t("bootstrap.title");
  return (
    <section className="gate-error" data-gate="bootstrap-error" role="alert">
      <h1>{title}</h1>
      <p>{t("bootstrap.body")}</p>
      <div className="actions">
        <button type="button" onClick={onRetry}>
          {t("common.retry")}
        </button>
        <CommonActions
          logOutFailure="[BootstrapDataError] request_daemon_logout failed"
          details={() => [`Error: ${title}`, `Time: ${now()}`]}
        />
      </div>
    </section>
  );
}
