// The Connections tab: Google Calendar and Gmail connect through the daemon's consent flow and
// disconnect through it; Zoom and Teams are announced.

import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { CheckCircle2 } from "lucide-react";
import { useMe } from "../../../api/account";
import { useAllIntegrations } from "../../../api/integrations";
import { Badge } from "../../../components/Badge";
import { Button } from "../../../components/Button";
import { useSocketSend } from "../../../daemon/SocketSendContext";
import type { TextKey } from "../../../i18n";
import { appStore, useAppStore } from "../../../stores/appStore";
import type { AppState } from "../../../stores/appState";
import { rowState, type IntegrationLabel } from "./rowState";
import "../../../i18n/chunkTexts/settings";

interface Row {
  id: string;
  title: TextKey;
  description: TextKey;
  label: IntegrationLabel | null;
  connect: "calendar:google-initiate" | "work-account:google-initiate" | null;
}

const ROWS: readonly Row[] = [
  { id: "google-calendar", title: "settings.connections.calendar", description: "settings.connections.calendarHint", label: "CALENDAR", connect: "calendar:google-initiate" },
  { id: "gmail", title: "settings.connections.gmail", description: "settings.connections.gmailHint", label: "EMAIL", connect: "work-account:google-initiate" },
  { id: "zoom", title: "settings.connections.zoom", description: "settings.connections.zoomHint", label: null, connect: null },
  { id: "teams", title: "settings.connections.teams", description: "settings.connections.teamsHint", label: null, connect: null },
];

const selectCalendarError = (s: AppState) => s.calendarError;
const selectWorkAccountError = (s: AppState) => s.workAccountError;

// Runs `set` with a value newly set after the tab opened: one left in the store by an earlier
// connect is old news.
function useNewlySet(value: string | null, set: (v: string) => void): void {
  const seen = useRef(value);
  useEffect(() => {
    if (value === seen.current) return;
    seen.current = value;
    if (value) set(value);
  }, [value, set]);
}

// The line under the rows: the tab's own error, replaced by whichever daemon error is set newest.
function useErrorLine(): [string | null, (e: string | null) => void] {
  const [error, setError] = useState<string | null>(null);
  useNewlySet(useAppStore(selectCalendarError), setError);
  useNewlySet(useAppStore(selectWorkAccountError), setError);
  return [error, setError];
}

export default function ConnectionsTab() {
  const { t } = useTranslation();
  const send = useSocketSend();
  const me = useMe();
  const integrations = useAllIntegrations();
  const calendarError = useAppStore(selectCalendarError);
  const [error, setError] = useErrorLine();
  const [disconnecting, setDisconnecting] = useState(false);
  const projectId = me.data?.config?.lastProject?.id;
  const activeProject = projectId === undefined || projectId === null ? null : String(projectId);
  const list = integrations.data ?? [];

  // A disconnect ends when the daemon reports an error or the list has been read again.
  const seenList = useRef(integrations.dataUpdatedAt);
  useEffect(() => {
    if (integrations.dataUpdatedAt !== seenList.current) {
      seenList.current = integrations.dataUpdatedAt;
      setDisconnecting(false);
    }
  }, [integrations.dataUpdatedAt]);
  useEffect(() => {
    if (calendarError) setDisconnecting(false);
  }, [calendarError]);

  const connect = (row: Row) => {
    setError(null);
    appStore.update("onboarding", { calendarError: null, workAccountError: null });
    if (row.connect && !send({ type: row.connect })) setError(t("common.daemonNotConnected"));
  };
  const disconnect = (row: Row, integrationId: unknown) => {
    setError(null);
    appStore.update("onboarding", { calendarError: null });
    setDisconnecting(true);
    if (!send({ type: "integrations:disconnect", integrationId: String(integrationId ?? ""), label: row.label ?? "" })) {
      setDisconnecting(false);
      setError(t("common.daemonNotConnected"));
    }
  };

  return (
    <section className="settings-tab" data-tab="connections">
      <fieldset className="settings-section">
        <legend className="settings-section-title">{t("settings.connections.section")}</legend>
        {ROWS.map((row) => {
          const state = row.label ? rowState(list, row.label, activeProject) : null;
          return (
            <div key={row.id} className="settings-row" data-row={row.id} data-state={state?.kind ?? "soon"}>
              <div className="settings-row-text">
                <span className="settings-row-title">{t(row.title)}</span>
                <span className="settings-row-note">{t(row.description)}</span>
                {state?.kind === "external" && <span className="settings-row-note">{t("settings.connections.otherWorkspace")}</span>}
              </div>
              <div className="settings-row-actions">
                {state?.kind === "connected" && (
                  <Badge tone="success" icon={<CheckCircle2 />}>
                    {t("settings.connections.connected")}
                  </Badge>
                )}
                {state === null ? (
                  <Button disabled>{t("settings.connections.comingSoon")}</Button>
                ) : state.kind === "connect" ? (
                  <Button variant="primary" disabled={disconnecting} onClick={() => connect(row)} aria-label={`${t("settings.connections.connect")} ${t(row.title)}`}>
                    {t("settings.connections.connect")}
                  </Button>
                ) : (
                  <Button
                    disabled={disconnecting || state.kind === "external"}
                    onClick={() => disconnect(row, state.integration.id)}
                    aria-label={`${t("settings.connections.disconnect")} ${t(row.title)}`}
                  >
                    {t("settings.connections.disconnect")}
                  </Button>
                )}
              </div>
            </div>
          );
        })}
      </fieldset>
      {error && (
        <p className="settings-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
