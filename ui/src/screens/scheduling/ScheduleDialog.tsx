import { useEffect, useMemo } from "react";
import { Controller, useWatch } from "react-hook-form";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { keys } from "../../api/keys";
import { invalidateKey } from "../../api/query";
import { availabilityQuery, bookMeeting } from "../../api/scheduling";
import { useScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { Button, Dialog, FormField, RadioGroup, Select, TextArea, TextInput, useZodForm } from "../../components";
import { nowInTimeZone } from "../../lib/format";
import { cloudDuration, durationLabel } from "./booking";
import { DatePicker } from "./DatePicker";
import { availableSlots, bookingBody, dayDisabled, isoDay, MEETING_KINDS, SCHEDULE_DURATIONS, scheduleDefaults, scheduleSchema, slotValue, type ScheduleForm } from "./scheduleDialog";
import "./scheduling.css";
import "../../i18n/chunkTexts/scheduling";

const KIND_TEXT = { quick: "scheduling.modeQuick", type: "scheduling.modeType" } as const;

export function ScheduleDialog({ open, onOpenChange, timezone }: { open: boolean; onOpenChange(open: boolean): void; timezone: string }) {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const scope = useScope();
  const today = useMemo(() => nowInTimeZone(timezone), [timezone, open]); // eslint-disable-line react-hooks/exhaustive-deps
  const form = useZodForm(scheduleSchema, { defaultValues: scheduleDefaults(today), mode: "onChange" });
  const [mode, date, duration, kind] = useWatch({ control: form.control, name: ["mode", "date", "duration", "kind"] });
  useEffect(() => {
    form.reset(scheduleDefaults(today));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);
  // In type mode the type's label is the title.
  useEffect(() => {
    if (mode === "type") form.setValue("title", MEETING_KINDS.find((k) => k.key === kind)?.label ?? "", { shouldValidate: true });
  }, [mode, kind, form]);

  const slotsQuery = useQuery(availabilityQuery(scope, timezone, cloudDuration(duration), open));
  const slots = slotsQuery.data ?? {};
  const todayDay = isoDay(today);
  const times = date ? availableSlots(slots, date) : [];
  const timeState = !date ? "scheduling.selectDate" : slotsQuery.isPending ? "scheduling.loadingTimes" : times.length === 0 ? "scheduling.noTimes" : "scheduling.pickTime";

  const submit = form.handleSubmit(async (values: ScheduleForm) => {
    try {
      await bookMeeting(scope, bookingBody(values, timezone));
    } catch (error) {
      reportAndToast(error, { source: "scheduling.book", toastMessage: t("scheduling.bookFailed") });
      return;
    }
    await invalidateKey(queries, keys.meetings.all());
    form.reset(scheduleDefaults(nowInTimeZone(timezone)));
    onOpenChange(false);
    toast.success(t("scheduling.booked"));
  });
  const submitting = form.formState.isSubmitting;
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("scheduling.scheduleTitle")}
      description={t("scheduling.scheduleDescription")}
      footer={
        <>
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            {t("scheduling.cancel")}
          </Button>
          <Button variant="primary" type="submit" form="schedule-form" busy={submitting} disabled={submitting}>
            {submitting ? t("scheduling.booking") : t("scheduling.book")}
          </Button>
        </>
      }
    >
      <form id="schedule-form" className="schedule-form" onSubmit={(e) => void submit(e)} noValidate>
        <FormField control={form.control} name="mode" label={t("scheduling.modeLabel")}>
          <Controller
            control={form.control}
            name="mode"
            render={({ field }) => (
              <RadioGroup orientation="horizontal" value={field.value} onValueChange={field.onChange} options={(["quick", "type"] as const).map((m) => ({ value: m, label: t(KIND_TEXT[m]) }))} />
            )}
          />
        </FormField>
        {mode === "type" ? (
          <FormField control={form.control} name="kind" label={t("scheduling.kindLabel")}>
            <Controller control={form.control} name="kind" render={({ field }) => <Select value={field.value} onValueChange={field.onChange} options={MEETING_KINDS.map((k) => ({ value: k.key, label: k.label }))} />} />
          </FormField>
        ) : (
          <FormField control={form.control} name="title" label={t("scheduling.meetingTitle")} required>
            <TextInput autoFocus {...form.register("title")} />
          </FormField>
        )}
        <div className="schedule-row">
          <FormField control={form.control} name="date" label={t("scheduling.dateLabel")} required>
            <Controller
              control={form.control}
              name="date"
              render={({ field }) => (
                <DatePicker
                  value={field.value}
                  today={today}
                  disabled={(day) => dayDisabled(day, todayDay, slots)}
                  onPick={(day) => {
                    field.onChange(day);
                    form.setValue("time", "", { shouldValidate: true });
                  }}
                />
              )}
            />
          </FormField>
          <FormField control={form.control} name="time" label={t("scheduling.timeLabel")} required>
            <Controller
              control={form.control}
              name="time"
              render={({ field }) => (
                <Select
                  value={field.value || undefined}
                  onValueChange={field.onChange}
                  placeholder={t(timeState)}
                  disabled={timeState !== "scheduling.pickTime"}
                  options={times.map((s) => ({ value: slotValue(s), label: `${s.time} ${s.period}` }))}
                />
              )}
            />
          </FormField>
          {mode === "quick" && (
            <FormField control={form.control} name="duration" label={t("scheduling.durationLabel")}>
              <Controller
                control={form.control}
                name="duration"
                render={({ field }) => (
                  <Select value={field.value} onValueChange={field.onChange} options={SCHEDULE_DURATIONS.map((d) => ({ value: d, label: durationLabel(Number(d.slice(0, -1))) }))} />
                )}
              />
            </FormField>
          )}
        </div>
        <FormField control={form.control} name="participants" label={t("scheduling.participantsLabel")} hint={t("scheduling.participantsHint")}>
          <TextArea rows={2} {...form.register("participants")} />
        </FormField>
      </form>
    </Dialog>
  );
}
