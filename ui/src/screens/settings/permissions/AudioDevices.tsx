// The audio devices section: the microphone and playback device the daemon uses, and the
// microphone permission that the device list depends on.

import { useCallback, useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Button } from "../../../components/Button";
import { Field } from "../../../components/Field";
import { Select } from "../../../components/Select";
import { useDaemonSetting, type SettingKey } from "../../../daemon/settingSet";
import { messageOf } from "../../../features/desktop/updater";
import { useAppStore } from "../../../stores/appStore";
import type { AppState } from "../../../stores/appState";
import { deviceEntries, microphoneState, selectedIndex, type DeviceEntry, type MicrophoneState } from "./devices";
import { invoke } from "./pieces";
import { pollPermission } from "./poll";
import { report, Section } from "./PermissionRow";
import { useLater } from "./useLater";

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

export function AudioDevices({ signal }: { signal: number }) {
  const { t } = useTranslation();
  const later = useLater();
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
