// The About tab: the program's version, and checking for and installing updates.

import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { Download, RefreshCw } from "lucide-react";
import { Badge } from "../../../components/Badge";
import { Button } from "../../../components/Button";
import { pageUpdates } from "../../../features/desktop/pageUpdater";
import type { UpdateInfo } from "../../../shell";
import { shell } from "../../../shell";
import "../../../i18n/chunkTexts/settings";

// "…" until the shell answers; null when it could not.
function useAppVersion(): string | null | undefined {
  const [version, setVersion] = useState<string | null | undefined>(undefined);
  useEffect(() => {
    let live = true;
    shell()
      .facilities.appVersion()
      .then(
        (v) => live && setVersion(typeof v === "string" && v.trim() ? v.trim() : null),
        () => live && setVersion(null),
      );
    return () => {
      live = false;
    };
  }, []);
  return version;
}

export default function AboutTab() {
  const { t } = useTranslation();
  const version = useAppVersion();
  const updates = pageUpdates();
  const phase = useSyncExternalStore(updates.subscribe, updates.phase, updates.phase);
  const [update, setUpdate] = useState<UpdateInfo | null>(null);
  const [status, setStatus] = useState<{ text: string; error: boolean } | null>(null);
  const installing = phase === "installing" || phase === "waiting-for-recording" || phase === "restarting";
  const checking = phase === "checking";

  const check = async () => {
    const result = await updates.checkWithFeedback();
    if (result.kind === "busy") return;
    setStatus({ text: result.message, error: result.kind === "error" });
    setUpdate(result.kind === "available" ? result.update : null);
  };
  const installStarted = useRef(false);
  const install = async () => {
    if (!update) return;
    const started = await updates.install(update);
    if (!started) return;
    installStarted.current = true;
    setStatus({ text: started, error: false });
  };
  // An installation that fails goes back to idle (its error is toasted): offer it again.
  useEffect(() => {
    if (phase !== "idle" || !installStarted.current) return;
    installStarted.current = false;
    setStatus(null);
  }, [phase]);

  const versionText = version === undefined ? "…" : version === null ? t("settings.about.versionUnknown") : version;
  return (
    <section className="settings-tab" data-tab="about">
      <header className="settings-tab-head">
        <h2>{t("settings.about.title")}</h2>
        <p>{t("settings.about.subtitle")}</p>
      </header>
      <div className="settings-row">
        <div className="settings-row-text">
          <span className="settings-row-title" data-version={version ?? ""}>
            {t("settings.about.version", { version: versionText })}
          </span>
          {update && (
            <span>
              <Badge tone="accent">{update.version}</Badge>
            </span>
          )}
          <span className={status?.error ? "settings-error" : "settings-row-note"} role="status" aria-live="polite">
            {status?.text ?? ""}
          </span>
        </div>
        <div className="settings-row-actions">
          {update ? (
            <Button variant="primary" icon={<Download />} disabled={installing} onClick={() => void install()}>
              {installing ? t("settings.about.installing") : t("settings.about.install")}
            </Button>
          ) : (
            <Button icon={<RefreshCw />} disabled={checking || installing} onClick={() => void check()}>
              {checking ? t("settings.about.checking") : t("settings.about.check")}
            </Button>
          )}
        </div>
      </div>
    </section>
  );
}
