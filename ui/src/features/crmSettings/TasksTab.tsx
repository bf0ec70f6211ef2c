// The Tasks tab: two daemon settings (sent with "settings:set", shown at once, put back when the
// message could not be sent) and the task defaults, saved as soon as they change.

import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useCrmRights } from "../../api/permissions";
import { Field, Select, Switch } from "../../components";
import { useSocketSend } from "../../daemon/SocketSendContext";
import type { DaemonSettingKey } from "../../daemon/messages";
import { appStore, useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { pageTaskDefaults } from "../../stores/pageStores";
import { TASK_DUE_DATES, TASK_PRIORITIES, useTaskDefaults } from "../../stores/taskDefaults";
import "./crmSettings.css";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

const selectSettings = (s: AppState) => s.settings;

export function TasksTab() {
  const { t } = useTranslation();
  const send = useSocketSend();
  const settings = useAppStore(selectSettings);
  const { canEditProject } = useCrmRights();
  const store = pageTaskDefaults();
  const defaults = useTaskDefaults(store);

  const set = (key: DaemonSettingKey & keyof AppState["settings"], value: boolean) => {
    const before = appStore.getSnapshot().settings;
    appStore.update("settings", { settings: { ...before, [key]: value } });
    if (!send({ type: "settings:set", key, value })) {
      appStore.update("settings", { settings: { ...appStore.getSnapshot().settings, [key]: before[key] } });
      toast.error(t("crm.tasks.saveFailed"));
    }
  };

  return (
    <section className="crm-settings" data-tab="tasks">
      {!canEditProject && <p className="kit-muted">{t("crm.deals.readOnly")}</p>}
      <h2>{t("crm.tasks.automation")}</h2>
      <Field label={t("crm.tasks.autoCreate")} hint={t("crm.tasks.autoCreateHint")} layout="inline" disabled={!canEditProject}>
        <Switch checked={settings.auto_record === true} onCheckedChange={(v) => set("auto_record", v)} />
      </Field>
      <Field label={t("crm.tasks.reminders")} hint={t("crm.tasks.remindersHint")} layout="inline" disabled={!canEditProject}>
        <Switch checked={settings.reminder_5min !== false} onCheckedChange={(v) => set("reminder_5min", v)} />
      </Field>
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
