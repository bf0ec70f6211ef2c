import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { keys } from "../../../api/keys";
import { invalidateKey } from "../../../api/query";
import { logOutAllSessions, logOutSession, revokeSession, useSessions, type AuthSession } from "../../../api/security";
import { reportAndToast } from "../../../api/toast";
import { Badge } from "../../../components/Badge";
import { Button } from "../../../components/Button";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { Skeleton } from "../../../components/Skeleton";
import { useSignOut } from "../../../daemon/signOut";
import type { TextKey } from "../../../i18n";
import { lastActive, orderSessions } from "./rows";
import { Section } from "./Section";

type Pending = { kind: "revoke"; session: AuthSession } | { kind: "logoutThisDevice" } | { kind: "logoutAllDevices" };

const ACTIONS: Record<Pending["kind"], { title: TextKey; body: TextKey; button: TextKey; failure: TextKey; source: string }> = {
  revoke: { title: "security.revokeTitle", body: "security.revokeBody", button: "security.revoke", failure: "security.revokeFailed", source: "sessions-revoke" },
  logoutThisDevice: { title: "security.logoutThis", body: "security.logoutThisBody", button: "security.logoutThis", failure: "security.logoutFailed", source: "sessions-logout" },
  logoutAllDevices: { title: "security.logoutAll", body: "security.logoutAllBody", button: "security.logoutAll", failure: "security.logoutFailed", source: "sessions-logout-all" },
};

export function SessionsSection() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const sessions = useSessions();
  const signOut = useSignOut(t("security.logoutFailed"));
  const [pending, setPending] = useState<Pending | null>(null);

  const run = async () => {
    if (!pending) return;
    const action = ACTIONS[pending.kind];
    try {
      if (pending.kind === "revoke") {
        await revokeSession(String(pending.session.id));
        void invalidateKey(queries, keys.sessions());
      } else {
        await (pending.kind === "logoutThisDevice" ? logOutSession() : logOutAllSessions());
      }
    } catch (e) {
      reportAndToast(e, { source: action.source, toastMessage: t(action.failure) });
      throw e;
    }
    setPending(null);
    if (pending.kind !== "revoke") await signOut();
  };

  const action = pending ? ACTIONS[pending.kind] : null;
  return (
    <Section
      id="security-sessions"
      title={t("security.sessionsTitle")}
      description={t("security.sessionsBody")}
      actions={
        <>
          <Button onClick={() => setPending({ kind: "logoutThisDevice" })}>{t("security.logoutThis")}</Button>
          <Button variant="danger" onClick={() => setPending({ kind: "logoutAllDevices" })}>
            {t("security.logoutAll")}
          </Button>
        </>
      }
    >
      {sessions.isPending && <Skeleton lines={2} />}
      {sessions.isError && (
        <p className="security-error" role="alert">
          {t("security.sessionsLoadFailed")}
        </p>
      )}
      {sessions.isSuccess && sessions.data.length === 0 && <p className="security-muted">{t("security.sessionsEmpty")}</p>}
      {sessions.isSuccess && sessions.data.length > 0 && (
        <ul className="security-list" aria-label={t("security.sessionsTitle")}>
          {orderSessions(sessions.data).map((s) => {
            const when = lastActive(s);
            return (
              <li key={String(s.id)} className="security-row">
                <div className="security-row-text">
                  <span className="security-row-name">
                    {s.deviceName} {s.current && <Badge tone="accent">{t("security.thisDevice")}</Badge>}
                  </span>
                  <span className="security-muted">{when ? t("security.active", { date: when }) : (s.ip ?? "")}</span>
                </div>
                <Button size="sm" aria-label={t("security.revokeLabel", { name: s.deviceName ?? "" })} onClick={() => setPending({ kind: "revoke", session: s })}>
                  {t("security.revoke")}
                </Button>
              </li>
            );
          })}
        </ul>
      )}
      <ConfirmDialog
        open={pending !== null}
        onOpenChange={(o) => !o && setPending(null)}
        title={action ? t(action.title) : ""}
        description={action ? t(action.body) : undefined}
        confirmLabel={action ? t(action.button) : ""}
        tone="danger"
        onConfirm={run}
      />
    </Section>
  );
}
