import { useEffect } from "react";
import { Controller } from "react-hook-form";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { keys } from "../../api/keys";
import { sendNotetaker } from "../../api/meetings";
import { invalidateKey } from "../../api/query";
import { requireScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { Button, Dialog, FormField, Select, TextInput, useZodForm } from "../../components";
import { STREAMING_LANGUAGES } from "../../features/recording/providers";
import { languageLabel } from "./languages";
import { joinBody, NOTETAKER_DEFAULTS, notetakerSchema, type NotetakerForm } from "./notetaker";
import { useMeetingContext } from "./useMeetingContext";
import "../../i18n/chunkTexts/meetings";

export function NotetakerDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t, i18n } = useTranslation();
  const queries = useQueryClient();
  const { scope } = useMeetingContext();
  const form = useZodForm(notetakerSchema, { defaultValues: NOTETAKER_DEFAULTS, mode: "onChange" });
  const { isValid, isSubmitting } = form.formState;
  useEffect(() => {
    form.reset(NOTETAKER_DEFAULTS);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);
  const submit = form.handleSubmit(async (values: NotetakerForm) => {
    try {
      await sendNotetaker(requireScope(scope), joinBody(values));
    } catch (error) {
      reportAndToast(error, { source: "meetings.notetaker", toastMessage: t("meetings.notetakerFailed") });
      return;
    }
    await invalidateKey(queries, keys.meetings.all());
    toast.success(t("meetings.notetakerSent"));
    onOpenChange(false);
  });
  const languages = STREAMING_LANGUAGES.deepgram.map((code) => ({ value: code, label: languageLabel(t, code, i18n.language) }));
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("meetings.notetakerTitle")}
      description={t("meetings.notetakerDescription")}
      footer={
        <>
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            {t("meetings.cancel")}
          </Button>
          <Button variant="primary" type="submit" form="notetaker-form" disabled={!isValid || isSubmitting} busy={isSubmitting}>
            {isSubmitting ? t("meetings.sending") : t("meetings.notetakerSubmit")}
          </Button>
        </>
      }
    >
      <form id="notetaker-form" onSubmit={(e) => void submit(e)} noValidate className="meeting-form">
        <FormField control={form.control} name="url" label={t("meetings.urlLabel")} required>
          <TextInput type="url" placeholder={t("meetings.urlPlaceholder")} autoFocus {...form.register("url")} />
        </FormField>
        <FormField control={form.control} name="title" label={t("meetings.meetingTitleLabel")} hint={t("meetings.optional")}>
          <TextInput {...form.register("title")} />
        </FormField>
        <FormField control={form.control} name="language" label={t("meetings.spokenLanguage")} required>
          <Controller control={form.control} name="language" render={({ field }) => <Select options={languages} value={field.value} onValueChange={field.onChange} onBlur={field.onBlur} />} />
        </FormField>
      </form>
    </Dialog>
  );
}
