import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Plus, Trash2 } from "lucide-react";
import { useMe } from "../../api/account";
import { canEditProject, usePermissions } from "../../api/permissions";
import { useScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { useMeSettings, useProjectSchedule, useUpdateMeSettings } from "../../api/settings";
import { Button, EmptyState, Field, IconButton, Select, Skeleton, Switch, TextInput } from "../../components";
import { nowInTimeZone, organizationTimeZone, systemTimeZone } from "../../lib/format";
import type { TextKey } from "../../i18n";
import { isoDay } from "./scheduleDialog";
import { TimePicker } from "./TimePicker";
import { WeekHours } from "./WeekHours";
import {
  BUFFER_CHOICES, DEFAULT_DURATION_CHOICES, deriveForm, NOTICE_UNITS, saveBody, SLOT_CHOICES, type FormField, type NoticeUnit, type ScheduleFormState,
} from "./schedulingTab";
import "./scheduling.css";
import "../../i18n/chunkTexts/scheduling";

const UNIT_TEXT: Record<NoticeUnit, TextKey> = { minutes: "scheduling.unitMinutes", hours: "scheduling.unitHours", days: "scheduling.unitDays" };

// The Scheduling tab of the project settings. Every change shows at once and is saved at once;
// saves run one after another, each built from the form and the record as they are when it starts.
export function SchedulingTab() {
  const { t } = useTranslation();
  const scope = useScope();
  const me = useMe();
  const settings = useMeSettings();
  const project = useProjectSchedule(scope.orgName, scope.projectName);
  const permissions = usePermissions();
  const update = useUpdateMeSettings();
  const orgZone = organizationTimeZone(me.data?.config as Parameters<typeof organizationTimeZone>[0]);
  const readOnly = !canEditProject(permissions.data, scope.orgName, scope.projectName);

  const derived = useMemo(
    () => (settings.data === undefined ? null : deriveForm(settings.data, project.data, orgZone)),
    [settings.data, project.data, orgZone],
  );
  const [form, setForm] = useState<ScheduleFormState | null>(derived);
  const latest = useRef(form);
  // Rebuilt when the stored settings or the project's schedule change, but not while changes
  // wait to be saved: the form holds them. Once the last is done the form is rebuilt from the
  // record, which a refused save has put back as it was.
  const pending = useRef(0);
  const [settled, setSettled] = useState(0);
  useEffect(() => {
    if (pending.current === 0 && derived) {
      setForm(derived);
      latest.current = derived;
    }
  }, [derived, settled]);


  if (!form) {
    return (
      <div aria-busy="true" role="status" aria-label={t("common.loading")}>
        <Skeleton lines={8} />
      </div>
    );
  }
  const change = <K extends keyof ScheduleFormState>(field: K, value: ScheduleFormState[K]) => {
    if (readOnly) return;
    const before = latest.current![field];
    latest.current = { ...latest.current!, [field]: value };
    setForm(latest.current);
    const changed: FormField[] = [field];
    pending.current += 1;
    update
      .mutateAsync({
        body: (stored) => saveBody(stored, latest.current!, changed, orgZone, systemTimeZone()),
        // The record is back as it was; so is this change, unless a later one replaced it, before
        // the next save is built.
        refused: () => {
          if (latest.current && latest.current[field] === value) {
            latest.current = { ...latest.current, [field]: before };
            setForm(latest.current);
          }
        },
      })
      .catch((error: unknown) => reportAndToast(error, { source: "scheduling.settings", toastMessage: t("scheduling.saveFailed") }))
      .finally(() => {
        pending.current -= 1;
        if (pending.current === 0) setSettled((n) => n + 1);
      });
  };
  const minutes = (m: string) => (m === "0" ? t("scheduling.none") : t("scheduling.minutesChoice", { minutes: m }));
  return (
    <div className="scheduling-tab" data-read-only={readOnly}>
      {readOnly && <p className="booking-meta">{t("scheduling.readOnly")}</p>}
      <section className="settings-section">
        <h3 className="settings-section-title">{t("scheduling.weeklyHours")}</h3>
        <WeekHours days={form.weeklyHours} onChange={(d) => change("weeklyHours", d)} newRange={(startTime, endTime) => ({ startTime, endTime })} disabled={readOnly} />
      </section>
      <section className="settings-section">
        <h3 className="settings-section-title">{t("scheduling.bookingRules")}</h3>
        <div className="settings-grid">
          <Field label={t("scheduling.bufferBefore")}>
            <Select value={form.bufferBeforeMinutes} disabled={readOnly} onValueChange={(v) => change("bufferBeforeMinutes", v)} options={BUFFER_CHOICES.map((m) => ({ value: m, label: minutes(m) }))} />
          </Field>
          <Field label={t("scheduling.bufferAfter")}>
            <Select value={form.bufferAfterMinutes} disabled={readOnly} onValueChange={(v) => change("bufferAfterMinutes", v)} options={BUFFER_CHOICES.map((m) => ({ value: m, label: minutes(m) }))} />
          </Field>
          <Field label={t("scheduling.minimumNotice")}>
            <TextInput inputMode="numeric" value={form.minimumNoticeValue} disabled={readOnly} onChange={(e) => change("minimumNoticeValue", e.target.value)} />
          </Field>
          <Field label={t("scheduling.noticeUnit")}>
            <Select value={form.minimumNoticeUnit} disabled={readOnly} onValueChange={(v) => change("minimumNoticeUnit", v as NoticeUnit)} options={NOTICE_UNITS.map((u) => ({ value: u, label: t(UNIT_TEXT[u]) }))} />
          </Field>
          <Field label={t("scheduling.maxPerDay")}>
            <TextInput inputMode="numeric" value={form.maxMeetingsPerDay} disabled={readOnly} onChange={(e) => change("maxMeetingsPerDay", e.target.value)} />
          </Field>
        </div>
      </section>
      <section className="settings-section">
        <h3 className="settings-section-title">{t("scheduling.dateOverrides")}</h3>
        {form.overrides.length === 0 ? (
          <EmptyState title={t("scheduling.noOverrides")} />
        ) : (
          form.overrides.map((o, i) => (
            <div key={o.id} className="hours-range" data-override={o.id}>
              <Field label={t("scheduling.overrideDate")}>
                <TextInput type="date" value={o.date} disabled={readOnly} onChange={(e) => change("overrides", form.overrides.map((x, j) => (j === i ? { ...x, date: e.target.value } : x)))} />
              </Field>
              <Field label={t("scheduling.starts")}>
                <TimePicker value={o.startTime} disabled={readOnly} onChange={(v) => change("overrides", form.overrides.map((x, j) => (j === i ? { ...x, startTime: v } : x)))} />
              </Field>
              <Field label={t("scheduling.ends")}>
                <TimePicker value={o.endTime} disabled={readOnly} onChange={(v) => change("overrides", form.overrides.map((x, j) => (j === i ? { ...x, endTime: v } : x)))} />
              </Field>
              <IconButton label={t("scheduling.removeOverride")} icon={<Trash2 />} disabled={readOnly} onClick={() => change("overrides", form.overrides.filter((_, j) => j !== i))} />
            </div>
          ))
        )}
        <div>
          <Button
            icon={<Plus />}
            disabled={readOnly}
            onClick={() => change("overrides", [...form.overrides, { id: crypto.randomUUID(), date: isoDay(nowInTimeZone(orgZone)), startTime: "09:00", endTime: "17:00" }])}
          >
            {t("scheduling.addOverride")}
          </Button>
        </div>
      </section>
      <section className="settings-section">
        <h3 className="settings-section-title">{t("scheduling.autoScheduler")}</h3>
        <div className="settings-grid">
          <Field label={t("scheduling.autoDetect")} layout="inline">
            <Switch checked={form.autoDetectIntent} disabled={readOnly} onCheckedChange={(on: boolean) => change("autoDetectIntent", on)} />
          </Field>
          <Field label={t("scheduling.defaultDuration")}>
            <Select value={form.defaultDurationMinutes} disabled={readOnly} onValueChange={(v) => change("defaultDurationMinutes", v)} options={DEFAULT_DURATION_CHOICES.map((m) => ({ value: m, label: t("scheduling.minutesChoice", { minutes: m }) }))} />
          </Field>
          <Field label={t("scheduling.slotsToSuggest")}>
            <Select value={form.timeSlotsToSuggest} disabled={readOnly} onValueChange={(v) => change("timeSlotsToSuggest", v)} options={SLOT_CHOICES.map((n) => ({ value: n, label: t("scheduling.slotsChoice", { count: Number(n) }) }))} />
          </Field>
        </div>
      </section>
    </div>
  );
}
