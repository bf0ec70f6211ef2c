// The project's Notifications tab: meeting alerts, kept in the daemon's settings.

import { useTranslation } from "react-i18next";
import { useProjectEditRight } from "../../../api/permissions";
import { Field } from "../../../components/Field";
import { Select } from "../../../components/Select";
import { Switch } from "../../../components/Switch";
import { useDaemonSetting } from "../../../daemon/settingSet";
import type { TextKey } from "../../../i18n";
import { useAppStore } from "../../../stores/appStore";
import type { AppState } from "../../../stores/appState";
import { autoDetectOn, REMINDER_CHOICES, reminderChoice, scheduledOn, type ReminderChoice } from "./mirror";
import "../../../i18n/chunkTexts/settings";
import { pageNotificationsDenied } from "../../../lib/pageNotifications";

const REMINDER_LABELS: Record<ReminderChoice, TextKey> = {
  "0": "settings.notifications.atStart",
  "2": "settings.notifications.before2",
  "5": "settings.notifications.before5",
  "10": "settings.notifications.before10",
  "15": "settings.notifications.before15",
  "30": "settings.notifications.before30",
};

const selectSettings = (s: AppState) => s.settings;

export default function NotificationsTab() {
  const { t } = useTranslation();
  const settings = useAppStore(selectSettings);
  const { canEdit } = useProjectEditRight();
  const daemon = useDaemonSetting();
  const scheduled = scheduledOn(settings.scheduled_meetings);

  return (
    <section className="settings-tab" data-tab="notifications">
      <header className="settings-tab-head">
        <h2>{t("settings.tabs.notifications")}</h2>
      </header>
      {pageNotificationsDenied() && (
        <div className="settings-banner" role="note">
          <strong>{t("settings.notifications.allow")}</strong>
          <span>{t("settings.notifications.blocked")}</span>
        </div>
      )}
      <fieldset className="settings-section" disabled={!canEdit}>
        <legend className="settings-section-title">{t("settings.notifications.meetings")}</legend>
        <Field label={t("settings.notifications.scheduled")} hint={t("settings.notifications.scheduledHint")} layout="inline" disabled={!canEdit}>
          <Switch checked={scheduled} onCheckedChange={(v) => daemon.set("scheduled_meetings", v)} />
        </Field>
        {scheduled && (
          <Field label={t("settings.notifications.notifyMe")} hint={t("settings.notifications.notifyMeHint")} disabled={!canEdit}>
            <Select
              value={reminderChoice(settings.meeting_reminder_minutes)}
              onValueChange={(v) => daemon.set("meeting_reminder_minutes", v)}
              options={REMINDER_CHOICES.map((v) => ({ value: v, label: t(REMINDER_LABELS[v]) }))}
            />
          </Field>
        )}
        <Field label={t("settings.notifications.autoDetected")} hint={t("settings.notifications.autoDetectedHint")} layout="inline" disabled={!canEdit}>
          <Switch checked={autoDetectOn(settings.auto_detect_meetings)} onCheckedChange={(v) => daemon.set("auto_detect_meetings", v)} />
        </Field>
      </fieldset>
      {daemon.error && (
        <p className="settings-error" role="alert">
          {daemon.error}
        </p>
      )}
    </section>
  );
}
