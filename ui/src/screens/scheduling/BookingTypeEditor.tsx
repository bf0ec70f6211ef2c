import { useEffect } from "react";
import { Controller, useWatch } from "react-hook-form";
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { meetingTypeQuery } from "../../api/scheduling";
import { useScope } from "../../api/scope";
import { Button, Dialog, Drawer, FormField, RadioGroup, Select, Switch, TextInput, useZodForm } from "../../components";
import {
  BOOKING_WINDOWS, bookingRecord, bookingTypeSchema, CONFERENCING_LABELS, createRecord, defaultBookingForm, DURATIONS, durationLabel, formFromType, MIN_NOTICES, newRange, noticeLabel,
  readMeetingType, windowLabel, type BookingTypeForm,
} from "./booking";
import { useBookingWrites, useTeams } from "./useBookingTypes";
import { WeekHours } from "./WeekHours";
import "../../i18n/chunkTexts/scheduling";

function BookingFields({ form, disabled }: { form: ReturnType<typeof useZodForm<typeof bookingTypeSchema>>; disabled: boolean }) {
  const { t } = useTranslation();
  const [scope, assignment, custom] = useWatch({ control: form.control, name: ["bookingScope", "assignmentType", "useGlobalHours"] });
  const teams = useTeams(scope === "team");
  return (
    <fieldset className="booking-form" disabled={disabled}>
      <FormField control={form.control} name="name" label={t("scheduling.nameLabel")} required>
        <TextInput placeholder={t("scheduling.namePlaceholder")} autoFocus {...form.register("name")} />
      </FormField>
      <FormField control={form.control} name="bookingScope" label={t("scheduling.scopeLabel")}>
        <Controller
          control={form.control}
          name="bookingScope"
          render={({ field }) => (
            <RadioGroup orientation="horizontal" value={field.value} onValueChange={field.onChange} disabled={disabled} options={[{ value: "individual", label: t("scheduling.scopeIndividual") }, { value: "team", label: t("scheduling.scopeTeam") }]} />
          )}
        />
      </FormField>
      {scope === "team" && (
        <>
          <FormField control={form.control} name="teamId" label={t("scheduling.teamLabel")} required>
            <Controller
              control={form.control}
              name="teamId"
              render={({ field }) => (
                <Select value={field.value ?? undefined} onValueChange={field.onChange} placeholder={t("scheduling.teamPlaceholder")} disabled={disabled} options={(teams.data ?? []).map((tm) => ({ value: tm.id, label: tm.title }))} />
              )}
            />
          </FormField>
          <FormField control={form.control} name="assignmentType" label={t("scheduling.assignmentLabel")} hint={assignment === "collective" ? t("scheduling.collectiveNote") : undefined}>
            <Controller
              control={form.control}
              name="assignmentType"
              render={({ field }) => (
                <RadioGroup orientation="horizontal" value={field.value} onValueChange={field.onChange} disabled={disabled} options={[{ value: "collective", label: t("scheduling.assignmentCollective") }, { value: "round-robin", label: t("scheduling.assignmentRoundRobin") }]} />
              )}
            />
          </FormField>
        </>
      )}
      <div className="schedule-row">
        <FormField control={form.control} name="duration" label={t("scheduling.durationLabel")}>
          <Controller control={form.control} name="duration" render={({ field }) => <Select value={String(field.value)} disabled={disabled} onValueChange={(v) => field.onChange(Number(v))} options={DURATIONS.map((d) => ({ value: String(d), label: durationLabel(d) }))} />} />
        </FormField>
        <FormField control={form.control} name="videoconferencing" label={t("scheduling.conferencingLabel")}>
          <Controller control={form.control} name="videoconferencing" render={({ field }) => <Select value={field.value} disabled={disabled} onValueChange={field.onChange} options={[{ value: "google-meet", label: CONFERENCING_LABELS["google-meet"]! }]} />} />
        </FormField>
      </div>
      <div className="schedule-row">
        <FormField control={form.control} name="bookingWindowDuration" label={t("scheduling.windowLabel")}>
          <Controller control={form.control} name="bookingWindowDuration" render={({ field }) => <Select value={field.value} disabled={disabled} onValueChange={field.onChange} options={BOOKING_WINDOWS.map((w) => ({ value: w, label: windowLabel(w) }))} />} />
        </FormField>
        <FormField control={form.control} name="bookingWindowMinNotice" label={t("scheduling.noticeLabel")}>
          <Controller control={form.control} name="bookingWindowMinNotice" render={({ field }) => <Select value={field.value} disabled={disabled} onValueChange={field.onChange} options={MIN_NOTICES.map((n) => ({ value: n, label: noticeLabel(n) }))} />} />
        </FormField>
      </div>
      <FormField control={form.control} name="triggers" label={t("scheduling.triggersLabel")} hint={t("scheduling.triggersHint")}>
        <TextInput {...form.register("triggers")} />
      </FormField>
      <FormField control={form.control} name="isVisible" label={t("scheduling.visibleLabel")} layout="inline">
        <Controller control={form.control} name="isVisible" render={({ field }) => <Switch checked={field.value} disabled={disabled} onCheckedChange={field.onChange} />} />
      </FormField>
      <FormField control={form.control} name="useGlobalHours" label={t("scheduling.customHours")} hint={t("scheduling.customHoursHint")} layout="inline">
        {/* On means hours of its own: the stored flag is the opposite. */}
        <Controller control={form.control} name="useGlobalHours" render={({ field }) => <Switch checked={!field.value} disabled={disabled} onCheckedChange={(on: boolean) => field.onChange(!on)} />} />
      </FormField>
      {!custom && (
        <Controller control={form.control} name="meetingHours" render={({ field }) => <WeekHours days={field.value} onChange={field.onChange} newRange={newRange} disabled={disabled} />} />
      )}
    </fieldset>
  );
}

// Create in a dialog, edit in a drawer; both reset when they open and close.
export function BookingTypeEditor({ mode, id, open, onOpenChange }: { mode: "create" | "edit"; id?: string; open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation();
  const scope = useScope();
  const { create, update } = useBookingWrites();
  const form = useZodForm(bookingTypeSchema, { defaultValues: defaultBookingForm(), mode: "onChange" });
  const detail = useQuery({ ...meetingTypeQuery(scope, id ?? ""), enabled: open && mode === "edit" && !!id && scope.ready });
  useEffect(() => {
    if (!open || mode === "create") form.reset(defaultBookingForm());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, mode]);
  useEffect(() => {
    if (open && mode === "edit" && detail.data) form.reset(formFromType(readMeetingType(detail.data)));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, mode, detail.data]);

  const submit = form.handleSubmit(async (values: BookingTypeForm) => {
    if (values.name.trim() === "") return;
    try {
      if (mode === "create") await create.mutateAsync(createRecord(values));
      else if (id) await update.mutateAsync({ id, body: bookingRecord(values) });
    } catch {
      return; // told already; the form stays open with its values
    }
    onOpenChange(false);
  });
  const loading = mode === "edit" && detail.isPending;
  const busy = form.formState.isSubmitting;
  const footer = (
    <>
      <Button variant="ghost" onClick={() => onOpenChange(false)}>
        {t("scheduling.cancel")}
      </Button>
      <Button variant="primary" type="submit" form="booking-type-form" busy={busy} disabled={busy || loading}>
        {mode === "create" ? t("scheduling.create") : t("scheduling.save")}
      </Button>
    </>
  );
  const body = (
    <form id="booking-type-form" onSubmit={(e) => void submit(e)} noValidate>
      <BookingFields form={form} disabled={loading} />
    </form>
  );
  return mode === "create" ? (
    <Dialog open={open} onOpenChange={onOpenChange} title={t("scheduling.createTitle")} footer={footer} size="lg">
      {body}
    </Dialog>
  ) : (
    <Drawer open={open} onOpenChange={onOpenChange} title={t("scheduling.editTitle")} footer={footer} size="lg">
      {body}
    </Drawer>
  );
}
