// Writing one daemon setting from a settings control: the mirror shows the new value at once, and
// when the message cannot go out the control goes back to what it showed, since the daemon never
// heard of the change. Notifications, the device fields and the Tasks tab all write this way.

import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { appStore, type AppStore } from "../stores/appStore";
import type { DaemonSettings } from "../stores/appState";
import type { DaemonSettingKey, Send } from "./messages";
import { useSocketSend } from "./SocketSendContext";

export type SettingKey = DaemonSettingKey & keyof DaemonSettings;

// True when the daemon was told.
export function setDaemonSetting(send: Send, key: SettingKey, value: boolean | string, store: AppStore = appStore): boolean {
  const before = store.getSnapshot().settings[key];
  store.setSetting(key, value);
  if (send({ type: "settings:set", key, value })) return true;
  // Only this change is undone: a value the daemon reported meanwhile stays.
  if (Object.is(store.getSnapshot().settings[key], value)) store.setSetting(key, before);
  return false;
}

// The writer for one tab, with the tab's error line: set by a send that failed, cleared by one
// that went out.
export function useDaemonSetting(): { set(key: SettingKey, value: boolean | string): boolean; error: string | null } {
  const { t } = useTranslation();
  const send = useSocketSend();
  const [error, setError] = useState<string | null>(null);
  const set = useCallback(
    (key: SettingKey, value: boolean | string) => {
      const sent = setDaemonSetting(send, key, value);
      setError(sent ? null : t("common.daemonNotConnected"));
      return sent;
    },
    [send, t],
  );
  return { set, error };
}
