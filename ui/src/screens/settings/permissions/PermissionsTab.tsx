// The Permissions tab: the microphone and playback device the daemon uses, and the system
// permissions recording needs, one row of the permissions table each. Every state is read when the
// tab opens and again whenever the window regains focus or the page becomes visible.

import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import "../../../i18n/chunkTexts/settings";
import { AudioDevices } from "./AudioDevices";
import { platformOf } from "../../../features/desktop/keyBindings";
import { PermissionRow } from "./PermissionRow";
import { PERMISSION_PIECES } from "./pieces";

export { RECHECK_AFTER_OPEN_MS } from "./useLater";

const onMac = () => platformOf(typeof navigator === "undefined" ? "" : navigator.userAgent) === "mac";

// A number that changes whenever the window regains focus or the page becomes visible.
function useRecheckSignal(): number {
  const [signal, setSignal] = useState(0);
  useEffect(() => {
    const bump = () => setSignal((n) => n + 1);
    const visible = () => document.visibilityState === "visible" && bump();
    window.addEventListener("focus", bump);
    document.addEventListener("visibilitychange", visible);
    return () => {
      window.removeEventListener("focus", bump);
      document.removeEventListener("visibilitychange", visible);
    };
  }, []);
  return signal;
}

export default function PermissionsTab() {
  const { t } = useTranslation();
  const signal = useRecheckSignal();
  const mac = onMac();
  return (
    <section className="settings-tab" data-tab="audio">
      <header className="settings-tab-head">
        <h2>{t("settings.tabs.audio")}</h2>
        <p>{t("settings.permissions.subtitle")}</p>
      </header>
      <AudioDevices signal={signal} />
      {PERMISSION_PIECES.filter((p) => mac || !p.macOnly).map((piece) => (
        <PermissionRow key={piece.id} piece={piece} signal={signal} mac={mac} />
      ))}
    </section>
  );
}
