// The Permissions tab: the microphone and playback device the daemon uses, and the system
// permissions recording needs. Every state is read when the tab opens and again whenever the
// window regains focus or the page becomes visible.

import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { CheckCircle2 } from "lucide-react";
import { Button } from "../../../components/Button";
import { Field } from "../../../components/Field";
import { Select } from "../../../components/Select";
import { useDaemonSetting, type SettingKey } from "../../../daemon/settingSet";
import { platformOf } from "../../../features/desktop/keyBindings";
import { restart } from "../../../features/desktop/process";
import { messageOf } from "../../../features/desktop/updater";
import type { TextKey } from "../../../i18n";
import { pageNotificationsDenied } from "../../../lib/pageNotifications";
import { captureError } from "../../../lib/reporting";
import { shell } from "../../../shell";
import { useAppStore } from "../../../stores/appStore";
import type { AppState } from "../../../stores/appState";
import {
  deviceEntries,
  grantState,
  microphoneState,
  selectedIndex,
  systemAudioState,
  type DeviceEntry,
  type GrantState,
  type MicrophoneState,
  type SystemAudioState,
} from "./devices";
import { pollPermission } from "./poll";
import "../../../i18n/chunkTexts/settings";

export const RECHECK_AFTER_OPEN_MS = 2000;
const WINDOWS_NOTIFICATION_SETTINGS = "ms-settings:privacy-notifications";
const MAC_NOTIFICATION_SETTINGS = [
  "x-apple.systempreferences:com.apple.Notifications-Settings.extension?id=com.corvane.desktop",
  "x-apple.systempreferences:com.apple.preference.notifications",
];

const invoke = <T,>(cmd: string) => shell().invoke<T>(cmd);
const onMac = () => platformOf(typeof navigator === "undefined" ? "" : navigator.userAgent) === "mac";
const report = (error: unknown, message: string) => captureError(error, { source: "permissions" }, { message });
const later = (fn: () => void) => void setTimeout(fn, RECHECK_AFTER_OPEN_MS);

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

function Granted() {
  const { t } = useTranslation();
  return (
    <span className="settings-granted">
      <CheckCircle2 aria-hidden size={16} /> {t("settings.permissions.granted")}
    </span>
  );
}

function Section({ title, children }: { title: TextKey; children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <fieldset className="settings-section" data-section={title}>
      <legend className="settings-section-title">{t(title)}</legend>
      {children}
    </fieldset>
  );
}

function PermissionRow({ title, note, children }: { title: string; note?: ReactNode; children: ReactNode }) {
  return (
    <div className="settings-row" role="group" aria-label={title}>
      <div className="settings-row-text">
        <span className="settings-row-title">{title}</span>
        {note && <span className="settings-row-note">{note}</span>}
      </div>
      <div className="settings-row-actions">{children}</div>
    </div>
  );
}

const selectSettings = (s: AppState) => s.settings;

function DeviceField({ label, hint, entries, setting, settingKey, empty, write }: {
  label: string;
  hint: string;
  entries: DeviceEntry[];
  setting: unknown;
  settingKey: SettingKey;
  empty: ReactNode;
  write(key: SettingKey, value: string): void;
}) {
  const { t } = useTranslation();
  const [chosen, setChosen] = useState<number | null>(null);
  const index = selectedIndex(entries, setting, chosen);
  return (
    <Field label={label} hint={hint}>
      {entries.length === 0 ? (
        empty
      ) : (
        <Select
          value={index >= 0 ? String(index) : undefined}
          placeholder={t("settings.permissions.selectDevice")}
          onValueChange={(v) => {
            setChosen(Number(v));
            write(settingKey, entries[Number(v)]!.settingValue);
          }}
          options={entries.map((e, i) => ({ value: String(i), label: e.label }))}
        />
      )}
    </Field>
  );
}

function AudioDevices({ signal }: { signal: number }) {
  const { t } = useTranslation();
  const settings = useAppStore(selectSettings);
  const daemon = useDaemonSetting();
  const [inputs, setInputs] = useState<DeviceEntry[]>([]);
  const [outputs, setOutputs] = useState<DeviceEntry[]>([]);
  const [mic, setMic] = useState<MicrophoneState>("prompt");
  const [error, setError] = useState<string | null>(null);

  const refresh = useCallback(async () => {
    try {
      const [i, o, code] = await Promise.all([
        invoke<unknown>("audio_list_devices").catch(() => []),
        invoke<unknown>("audio_list_output_devices").catch(() => []),
        invoke<unknown>("audio_check_microphone_permission").catch(() => 0),
      ]);
      setInputs(deviceEntries(i, "audioinput"));
      setOutputs(deviceEntries(o, "audiooutput"));
      setMic(microphoneState(code));
    } catch {
      setInputs([]);
      setOutputs([]);
      setMic("prompt");
    }
  }, []);
  useEffect(() => void refresh(), [refresh, signal]);

  const openSettings = async () => {
    try {
      await invoke("audio_open_microphone_settings");
      later(() => void refresh());
    } catch (e) {
      report(e, "[audio-devices] open microphone settings failed");
      toast.error(t("settings.permissions.openMicrophoneFailed"));
    }
  };
  const requestAccess = async () => {
    setError(null);
    if (mic === "denied") return openSettings();
    try {
      if (!(await invoke<boolean>("audio_request_microphone_permission"))) return void (await refresh());
      // The poll runs to its end even when the tab is left meanwhile.
      const outcome = await pollPermission(() => invoke("audio_check_microphone_permission"));
      if (outcome === 1) setMic("granted");
      if (outcome === -1) setMic("denied");
      await refresh();
    } catch (e) {
      report(e, "[audio-devices] microphone permission request failed");
      setMic("denied");
      setError(messageOf(e) ?? t("settings.permissions.microphoneDeniedShort"));
    }
  };

  const micLine = error ?? (mic === "denied" ? t("settings.permissions.microphonePermissionDenied") : t("settings.permissions.needPermissions"));
  return (
    <Section title="settings.permissions.audioDevices">
      <DeviceField
        label={t("settings.permissions.inputDevice")}
        hint={t("settings.permissions.inputHint")}
        entries={inputs}
        setting={settings.mic_device}
        settingKey="mic_device"
        write={daemon.set}
        empty={
          <div className="settings-row-actions">
            <Button onClick={() => void requestAccess()}>{t("settings.permissions.microphonePermission")}</Button>
            <span className={error || mic === "denied" ? "settings-error" : "settings-row-note"}>{micLine}</span>
          </div>
        }
      />
      <DeviceField
        label={t("settings.permissions.outputDevice")}
        hint={t("settings.permissions.outputHint")}
        entries={outputs}
        setting={settings.speaker_device}
        settingKey="speaker_device"
        write={daemon.set}
        empty={<span className="settings-row-note">{t("settings.permissions.notDetected")}</span>}
      />
      {mic === "denied" && (
        <div className="settings-banner" role="note">
          <span>{t("settings.permissions.microphoneDenied")}</span>
          <div className="settings-row-actions">
            <Button size="sm" onClick={() => void refresh()}>
              {t("settings.permissions.recheck")}
            </Button>
            <Button size="sm" onClick={() => void openSettings()}>
              {t("settings.permissions.openSettings")}
            </Button>
          </div>
        </div>
      )}
      {daemon.error && (
        <p className="settings-error" role="alert">
          {daemon.error}
        </p>
      )}
    </Section>
  );
}

function SystemAudio({ signal, mac }: { signal: number; mac: boolean }) {
  const { t } = useTranslation();
  const [state, setState] = useState<SystemAudioState>(mac ? "unknown" : "confirmed");
  const [checking, setChecking] = useState(false);
  const [requesting, setRequesting] = useState(false);

  const check = useCallback(async () => {
    if (!mac) return;
    setChecking(true);
    try {
      setState(systemAudioState(await invoke<unknown>("audio_check_system_audio_permission")));
    } catch (e) {
      report(e, "System audio permission check failed");
      setState("unknown");
    } finally {
      setChecking(false);
    }
  }, [mac]);
  useEffect(() => void check(), [check, signal]);

  const grant = async () => {
    setRequesting(true);
    try {
      if (await invoke<boolean>("audio_request_system_audio_permission")) return setState("confirmed");
      const outcome = await pollPermission(() => invoke("audio_check_system_audio_permission"));
      if (outcome === 1) setState("confirmed");
      else if (outcome === -1) setState("denied");
      else await check();
    } catch (e) {
      report(e, "System audio permission request failed");
    } finally {
      setRequesting(false);
    }
  };
  const open = async () => {
    try {
      await invoke("audio_open_system_audio_settings");
      later(() => void check());
    } catch (e) {
      report(e, "Open system audio settings failed");
    }
  };

  return (
    <Section title="settings.permissions.systemAudio">
      <PermissionRow title={t("settings.permissions.systemAudioPermission")} note={state === "denied" ? t("settings.permissions.systemAudioDenied") : undefined}>
        {state === "confirmed" ? (
          <Granted />
        ) : (
          <>
            <Button variant="primary" busy={requesting} onClick={() => void grant()}>
              {requesting ? t("settings.permissions.awaiting") : t("settings.permissions.grant")}
            </Button>
            <Button onClick={() => void open()}>{t("settings.permissions.openSettings")}</Button>
            <Button disabled={checking} onClick={() => void check()}>
              {checking ? t("settings.permissions.checking") : t("settings.permissions.recheck")}
            </Button>
            <Button variant="ghost" onClick={() => void restart()}>
              {t("settings.permissions.relaunch")}
            </Button>
          </>
        )}
      </PermissionRow>
    </Section>
  );
}

type NotificationState = "granted" | "denied" | "prompt";

function Notifications({ signal, mac }: { signal: number; mac: boolean }) {
  const { t } = useTranslation();
  const [state, setState] = useState<NotificationState>("prompt");
  const [checking, setChecking] = useState(false);

  const check = useCallback(async () => {
    setChecking(true);
    let granted = false;
    try {
      granted = await shell().facilities.notificationPermissionGranted();
    } catch (e) {
      report(e, "Notification permission check failed");
    }
    setState(granted ? "granted" : pageNotificationsDenied() ? "denied" : "prompt");
    setChecking(false);
  }, []);
  useEffect(() => void check(), [check, signal]);

  const allow = async () => {
    try {
      setState((await shell().facilities.requestNotificationPermission()) === "granted" ? "granted" : "denied");
    } catch (e) {
      report(e, "Notification permission request failed");
    }
  };
  const open = async () => {
    const openUrl = (url: string) => shell().facilities.openUrl(url);
    try {
      if (!mac) await openUrl(WINDOWS_NOTIFICATION_SETTINGS);
      else await openUrl(MAC_NOTIFICATION_SETTINGS[0]!).catch(() => openUrl(MAC_NOTIFICATION_SETTINGS[1]!));
      later(() => void check());
    } catch (e) {
      report(e, "Open notification settings failed");
    }
  };

  return (
    <Section title="settings.permissions.notifications">
      <PermissionRow
        title={t("settings.permissions.notificationPermission")}
        note={state === "denied" ? t("settings.permissions.notificationsBlocked") : t("settings.permissions.notificationHint")}
      >
        {state === "granted" ? (
          <Granted />
        ) : (
          <>
            <Button variant="primary" onClick={() => void allow()}>
              {t("settings.permissions.allowNotifications")}
            </Button>
            <Button onClick={() => void open()}>{t("settings.permissions.openSettings")}</Button>
            <Button disabled={checking} onClick={() => void check()}>
              {checking ? t("settings.permissions.checking") : t("settings.permissions.recheck")}
            </Button>
          </>
        )}
      </PermissionRow>
    </Section>
  );
}

// A permission read with one check command: file access everywhere, accessibility on macOS.
function GrantSection({ signal, mac, title, label, hint, checkCmd, requestCmd, openCmd, failure }: {
  signal: number;
  mac: boolean;
  title: TextKey;
  label: TextKey;
  hint?: TextKey;
  checkCmd: string;
  requestCmd?: string;
  openCmd: string;
  failure: string;
}) {
  const { t } = useTranslation();
  const [state, setState] = useState<GrantState>("unknown");
  const [checking, setChecking] = useState(true);

  const check = useCallback(async () => {
    setChecking(true);
    try {
      setState(grantState(await invoke<unknown>(checkCmd)));
    } catch (e) {
      report(e, failure);
      setState("unknown");
    } finally {
      setChecking(false);
    }
  }, [checkCmd, failure]);
  useEffect(() => void check(), [check, signal]);

  const request = async () => {
    if (!requestCmd) return;
    try {
      await invoke(requestCmd);
    } catch (e) {
      report(e, `${requestCmd} failed`);
    }
    await check();
  };
  const open = async () => {
    try {
      await invoke(openCmd);
      later(() => void check());
    } catch (e) {
      report(e, `${openCmd} failed`);
    }
  };

  const status = state === "denied" ? t("settings.permissions.denied") : checking ? t("settings.permissions.checking") : t("settings.permissions.notDetermined");
  return (
    <Section title={title}>
      <PermissionRow title={t(label)} note={hint ? t(hint) : undefined}>
        {state === "granted" ? (
          <Granted />
        ) : (
          <>
            <span className="settings-row-note">{status}</span>
            {requestCmd && (
              <Button variant="primary" onClick={() => void request()}>
                {t("settings.permissions.grantAccess")}
              </Button>
            )}
            {mac && <Button onClick={() => void open()}>{t("settings.permissions.openSettings")}</Button>}
            <Button disabled={checking} onClick={() => void check()}>
              {checking ? t("settings.permissions.checking") : t("settings.permissions.recheck")}
            </Button>
          </>
        )}
      </PermissionRow>
    </Section>
  );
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
      <SystemAudio signal={signal} mac={mac} />
      <Notifications signal={signal} mac={mac} />
      <GrantSection
        signal={signal}
        mac={mac}
        title="settings.permissions.fileAccess"
        label="settings.permissions.fileAccessLabel"
        hint="settings.permissions.fileAccessHint"
        checkCmd="audio_check_full_disk_access_permission"
        openCmd="audio_open_full_disk_access_settings"
        failure="File access permission check failed"
      />
      {mac && (
        <GrantSection
          signal={signal}
          mac={mac}
          title="settings.permissions.accessibility"
          label="settings.permissions.accessibilityLabel"
          checkCmd="check_accessibility_permission"
          requestCmd="request_accessibility_permission"
          openCmd="open_accessibility_settings"
          failure="Accessibility permission check failed"
        />
      )}
    </section>
  );
}
