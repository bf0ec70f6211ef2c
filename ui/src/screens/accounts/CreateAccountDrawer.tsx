import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { z } from "../../lib/zod";
import { createAccount } from "../../api/accounts";
import { keys } from "../../api/keys";
import { useCloudMutation } from "../../api/mutation";
import { useScope } from "../../api/scope";
import { Button, Drawer, FormField, TextInput, textKey, useZodForm } from "../../components";
import { validDomain } from "../../lib/format";
import { AnalyticsEvent, track } from "../../lib/reporting";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

const schema = z.object({
  name: z.string().trim().min(1, textKey("crm.accounts.nameRequired")),
  domain: z
    .string()
    .trim()
    .min(1, textKey("crm.accounts.domainRequired"))
    .refine((d) => validDomain(d) !== null, textKey("crm.accounts.domainInvalid")),
});

export function CreateAccountDrawer({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation();
  const scope = useScope();
  const form = useZodForm(schema, { defaultValues: { name: "", domain: "" } });
  // Set at once, so a second press before the re-render sends nothing more.
  const sending = useRef(false);
  const create = useCloudMutation({
    fn: (v: { name: string; domain: string }) => createAccount(scope, v),
    source: "accounts.create",
    invalidates: [keys.crm.accountLists()],
    success: "crm.accounts.created",
    error: scope.ready ? "crm.accounts.createFailed" : "crm.missingScope",
  });
  const submit = form.handleSubmit(async (v) => {
    if (sending.current) return;
    sending.current = true;
    try {
      const made = await create.mutateAsync({ name: v.name, domain: validDomain(v.domain) ?? v.domain });
      track(AnalyticsEvent.ACCOUNT_CREATED, { accountId: made.id, source: "manual" });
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
      title={t("crm.accounts.drawerTitle")}
      footer={
        <>
          <Button onClick={() => onOpenChange(false)}>{t("crm.cancel")}</Button>
          <Button variant="primary" type="submit" form="create-account" busy={create.isPending}>
            {t("crm.create")}
          </Button>
        </>
      }
    >
      <form id="create-account" className="kit-form" onSubmit={submit} noValidate>
        <FormField control={form.control} name="name" label={t("crm.accounts.nameLabel")} required>
          <TextInput {...form.register("name")} autoComplete="organization" />
        </FormField>
        <FormField control={form.control} name="domain" label={t("crm.accounts.domainLabel")} required>
          <TextInput {...form.register("domain")} placeholder="example.com" autoCapitalize="none" spellCheck={false} />
        </FormField>
      </form>
    </Drawer>
  );
}
