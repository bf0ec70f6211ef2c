import { useTranslation } from "react-i18next";
import { useLogOut } from "../daemon/logOut";
import type { useRepair } from "../features/desktop/repair";
import { useCopy } from "../lib/clipboard";
import type { DaemonLink } from "../daemon/link";
import { CloudOff, Copy, LogOut, RotateCw, ServerCrash, Wrench } from "lucide-react";
import { Button } from "../components/Button";
import type { ReactNode } from "react";
import "./shell.css";

export { Splash } from "./Splash";

export const DAEMON_LOG_PATH = "~/.corvane/daemon.log";

// "Log Out" and "Copy details", shared by the gate's error screens.
function CommonActions({ logOutFailure, details }: { logOutFailure: string; details: () => string[] }) {
  const { t } = useTranslation();
  const [copied, copy] = useCopy();
  const logOut = useLogOut(logOutFailure);
  return (
    <>
      <Button variant="ghost" icon={<LogOut />} onClick={() => void logOut()}>
        {t("common.logOut")}
      </Button>
      <Button variant="ghost" icon={<Copy />} onClick={() => void copy(details().join("\n"))}>
        {copied ? t("common.copied") : t("common.copyDetails")}
      </Button>
    </>
  );
}

const now = () => new Date().toISOString();

// A card in the middle of the window: what went wrong, what it means, what the user can do.
function GateError({
  gate,
  icon,
  title,
  body,
  failure,
  children,
}: {
  gate: string;
  icon: ReactNode;
  title: string;
  body: ReactNode;
  // What the last attempt at a way out answered, when it failed.
  failure?: string | null;
  children: ReactNode;
}) {
  return (
    <section className="gate-error" data-gate={gate} role="alert">
      <div className="gate-card">
        <span className="gate-icon" aria-hidden>
          {icon}
        </span>
        <h1>{title}</h1>
        <p>{body}</p>
        {failure != null && <p className="gate-failure">{failure}</p>}
        <div className="actions">{children}</div>
      </div>
    </section>
  );
}

export function DaemonErrorScreen({ link, repair }: { link: DaemonLink; repair: ReturnType<typeof useRepair> }) {
  const { t } = useTranslation();
  const title = t("status.daemonConnectionError");
  return (
    <GateError
      gate="daemon-error"
      icon={<ServerCrash />}
      title={title}
      body={t("status.daemonConnectionErrorBody", { path: DAEMON_LOG_PATH })}
      failure={repair.failure === null ? null : repair.failure || t("status.repairFailed")}
    >
      {repair.available && (
        <Button variant="primary" icon={<Wrench />} disabled={repair.running} onClick={() => void repair.repair()}>
          {repair.running ? t("status.repairing") : t("status.repairInstallation")}
        </Button>
      )}
      <Button variant={repair.available ? "secondary" : "primary"} icon={<RotateCw />} onClick={() => link.retry()}>
        {t("common.retry")}
      </Button>
      <CommonActions
        logOutFailure="[DaemonConnectionError] request_daemon_logout failed"
        details={() => [`Error: ${title}`, `Time: ${now()}`, `Log: ${DAEMON_LOG_PATH}`]}
      />
    </GateError>
  );
}

export function BootstrapErrorScreen({ onRetry }: { onRetry(): void }) {
  const { t } = useTranslation();
  const title = t("bootstrap.title");
  return (
    <GateError gate="bootstrap-error" icon={<CloudOff />} title={title} body={t("bootstrap.body")}>
      <Button variant="primary" icon={<RotateCw />} onClick={onRetry}>
        {t("common.retry")}
      </Button>
      <CommonActions
        logOutFailure="[BootstrapDataError] request_daemon_logout failed"
        details={() => [`Error: ${title}`, `Time: ${now()}`]}
      />
    </GateError>
  );
}
