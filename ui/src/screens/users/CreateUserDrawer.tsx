import { useRef } from "react";
import { Controller } from "react-hook-form";
import { useTranslation } from "react-i18next";
import { z } from "../../lib/zod";
import { createContact } from "../../api/accounts";
import { keys } from "../../api/keys";
import { useCloudMutation } from "../../api/mutation";
import { useScope } from "../../api/scope";
import { Button, Drawer, FormField, Select, TextInput, textKey, useZodForm } from "../../components";
import { AnalyticsEvent, track } from "../../lib/reporting";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

const STAGES = ["1", "2", "3", "4", "5", "6", "7", "8"] as const;

const schema = z.object({
  name: z.string().trim().min(1, textKey("crm.users.nameRequired")),
  email: z.string().trim().min(1, textKey("crm.users.emailRequired")).pipe(z.email(textKey("crm.users.emailInvalid"))),
  phone: z.string(),
  title: z.string(),
  stage: z.string(),
});
type Values = z.output<typeof schema>;

export function CreateUserDrawer({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation();
  const scope = useScope();
  const form = useZodForm(schema, { defaultValues: { name: "", email: "", phone: "", title: "", stage: "" } });
  const sending = useRef(false);
  const create = useCloudMutation({
    fn: (v: Values) => createContact(scope, v),
    source: "users.create",
    invalidates: [keys.crm.userLists()],
    success: "crm.users.created",
    error: scope.ready ? "crm.users.createFailed" : "crm.missingScope",
  });
  const submit = form.handleSubmit(async (v) => {
    if (sending.current) return;
    sending.current = true;
    try {
      const made = await create.mutateAsync(v);
      track(AnalyticsEvent.USER_CREATED, { userId: made.id, source: "manual" });
      form.reset();
      onOpenChange(false);
    } catch {
      // shown by the mutation; the drawer keeps its values
    } finally {
      sending.current = false;
    }
  });
  return (
    <Drawer
      open={open}
      onOpenChange={onOpenChange}
      title={t("crm.users.drawerTitle")}
      footer={
        <>
          <Button onClick={() => onOpenChange(false)}>{t("crm.cancel")}</Button>
          <Button variant="primary" type="submit" form="create-user" busy={create.isPending}>
            {t("crm.create")}
          </Button>
        </>
      }
    >
      <form id="create-user" className="kit-form" onSubmit={submit} noValidate>
        <FormField control={form.control} name="name" label={t("crm.users.nameLabel")} required>
          <TextInput {...form.register("name")} autoComplete="name" />
        </FormField>
        <FormField control={form.control} name="email" label={t("crm.users.emailLabel")} required>
          <TextInput type="email" {...form.register("email")} autoComplete="email" />
        </FormField>
        <FormField control={form.control} name="phone" label={t("crm.users.phoneLabel")}>
          <TextInput type="tel" {...form.register("phone")} autoComplete="tel" />
        </FormField>
        <FormField control={form.control} name="title" label={t("crm.users.titleLabel")}>
          <TextInput {...form.register("title")} autoComplete="organization-title" />
        </FormField>
        <FormField control={form.control} name="stage" label={t("crm.users.stageLabel")}>
          <Controller
            control={form.control}
            name="stage"
            render={({ field }) => (
              <Select
                value={field.value ?? ""}
                onValueChange={field.onChange}
                onBlur={field.onBlur}
                placeholder={t("crm.users.stagePlaceholder")}
                options={STAGES.map((s) => ({ value: s, label: t(`crm.users.stages.s${s}`) }))}
              />
            )}
          />
        </FormField>
      </form>
    </Drawer>
  );
}
