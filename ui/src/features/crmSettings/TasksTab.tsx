// The Tasks tab: two daemon settings (sent with "settings:set", shown at once, put back with the
// not-connected line when the message could not be sent) and the task defaults, saved as soon as
// they change.

import { useTranslation } from "react-i18next";
import { useCrmRights } from "../../api/crmRights";
import { Field, Select, Switch } from "../../components";
import { useDaemonSetting } from "../../daemon/settingSet";
import { useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { pageTaskDefaults } from "../../stores/pageStores";
import { TASK_DUE_DATES, TASK_PRIORITIES, useTaskDefaults } from "../../stores/taskDefaults";
import "./crmSettings.css";
import "../../i18n/chunkTexts/crm";

const selectSettings = (s: AppState) => s.settings;

export function TasksTab() {
  const { t } = useTranslation();
  const daemonSetting = useDaemonSetting();
  const settings = useAppStore(selectSettings);
  const { canEditProject } = useCrmRights();
  const store = pageTaskDefaults();
  const defaults = useTaskDefaults(store);

  const set = (key: "auto_record" | "reminder_5min", value: boolean) => void daemonSetting.set(key, value);

  return (
    <section className="crm-settings" data-tab="tasks">
      {!canEditProject && <p className="crm-muted">{t("crm.deals.readOnly")}</p>}
      <h2>{t("crm.tasks.automation")}</h2>
      <Field label={t("crm.tasks.autoCreate")} hint={t("crm.tasks.autoCreateHint")} layout="inline" disabled={!canEditProject}>
        <Switch checked={settings.auto_record === true} onCheckedChange={(v) => set("auto_record", v)} />
      </Field>
      <Field label={t("crm.tasks.reminders")} hint={t("crm.tasks.remindersHint")} layout="inline" disabled={!canEditProject}>
        <Switch checked={settings.reminder_5min !== false} onCheckedChange={(v) => set("reminder_5min", v)} />
      </Field>
      {daemonSetting.error && (
        <p className="crm-error" role="alert">
          {daemonSetting.error}
        </p>
      )}
      <h2>{t("crm.tasks.defaults")}</h2>
      <Field label={t("crm.tasks.defaultPriority")} disabled={!canEditProject}>
        <Select
          value={defaults.priority}
          onValueChange={(v) => void store.setDefaults({ priority: v as (typeof TASK_PRIORITIES)[number] })}
          options={TASK_PRIORITIES.map((v) => ({ value: v, label: t(`crm.tasks.priorities.${v}`) }))}
        />
      </Field>
      <Field label={t("crm.tasks.defaultDue")} disabled={!canEditProject}>
        <Select
          value={defaults.dueDate}
          onValueChange={(v) => void store.setDefaults({ dueDate: v as (typeof TASK_DUE_DATES)[number] })}
          options={TASK_DUE_DATES.map((v) => ({ value: v, label: t(`crm.tasks.dueChoices.${v}`) }))}
        />
      </Field>
    </section>
  );
}
