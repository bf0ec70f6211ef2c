// One row of the permissions table: its state read when the tab opens and on every recheck
// signal, and its actions as its piece gives them.

import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { CheckCircle2 } from "lucide-react";
import { Button } from "../../../components/Button";
import { restart } from "../../../features/desktop/process";
import type { TextKey } from "../../../i18n";
import { captureError } from "../../../lib/reporting";
import type { GrantState } from "./devices";
import type { PermissionPiece } from "./pieces";
import { useLater } from "./useLater";

export const report = (error: unknown, message: string) => captureError(error, { source: "permissions" }, { message });

export function Granted() {
  const { t } = useTranslation();
  return (
    <span className="settings-granted">
      <CheckCircle2 aria-hidden size={16} /> {t("settings.permissions.granted")}
    </span>
  );
}

export function Section({ title, children }: { title: TextKey; children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <fieldset className="settings-section" data-section={title}>
      <legend className="settings-section-title">{t(title)}</legend>
      {children}
    </fieldset>
  );
}

export function PermissionRow({ piece, signal, mac }: { piece: PermissionPiece; signal: number; mac: boolean }) {
  const { t } = useTranslation();
  const fixed = !mac ? piece.fixedOffMac : undefined;
  const [state, setState] = useState<GrantState>(fixed ?? "unknown");
  const [checking, setChecking] = useState(fixed === undefined);
  const [requesting, setRequesting] = useState(false);
  const later = useLater();
  // A row gone from the tab sets nothing (a poll it started runs to its end).
  const mounted = useRef(true);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );
  const show = (next: GrantState) => mounted.current && setState(next);

  const check = useCallback(async () => {
    if (fixed !== undefined) return;
    setChecking(true);
    let next: GrantState;
    try {
      next = await piece.check(mac);
    } catch (e) {
      report(e, piece.checkFailed);
      next = piece.fallback?.() ?? "unknown";
    }
    if (!mounted.current) return;
    setState(next);
    setChecking(false);
  }, [piece, mac, fixed]);
  useEffect(() => void check(), [check, signal]);

  const request = async () => {
    if (!piece.request) return;
    setRequesting(true);
    try {
      const outcome = await piece.request.run();
      if (outcome) show(outcome);
      else await check();
    } catch (e) {
      report(e, piece.request.failed);
    } finally {
      if (mounted.current) setRequesting(false);
    }
  };
  const open = async () => {
    if (!piece.open) return;
    try {
      await piece.open.run(mac);
      later(() => void check());
    } catch (e) {
      report(e, piece.open.failed);
    }
  };

  const note = state === "denied" && piece.deniedNote ? t(piece.deniedNote) : piece.note ? t(piece.note) : undefined;
  const status = state === "denied" ? t("settings.permissions.denied") : checking ? t("settings.permissions.checking") : t("settings.permissions.notDetermined");
  const title = t(piece.label);
  return (
    <Section title={piece.section}>
      <div className="settings-row" role="group" aria-label={title}>
        <div className="settings-row-text">
          <span className="settings-row-title">{title}</span>
          {note && <span className="settings-row-note">{note}</span>}
        </div>
        <div className="settings-row-actions">
          {state === "granted" ? (
            <Granted />
          ) : (
            <>
              {piece.statusText && <span className="settings-row-note">{status}</span>}
              {piece.request && (
                <Button variant="primary" busy={requesting} onClick={() => void request()}>
                  {requesting && piece.request.busyLabel ? t(piece.request.busyLabel) : t(piece.request.label)}
                </Button>
              )}
              {piece.open && (!piece.open.macOnly || mac) && <Button onClick={() => void open()}>{t("settings.permissions.openSettings")}</Button>}
              <Button disabled={checking} onClick={() => void check()}>
                {checking ? t("settings.permissions.checking") : t("settings.permissions.recheck")}
              </Button>
              {piece.relaunch && (
                <Button variant="ghost" onClick={() => void restart()}>
                  {t("settings.permissions.relaunch")}
                </Button>
              )}
            </>
          )}
        </div>
      </div>
    </Section>
  );
}
