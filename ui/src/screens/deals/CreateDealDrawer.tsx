import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { Controller, type Control } from "react-hook-form";
import { useTranslation } from "react-i18next";
import { z } from "../../lib/zod";
import { accountSelectQuery } from "../../api/accounts";
import { createDeal, type NewDeal } from "../../api/deals";
import { DEAL_PRIORITIES, DEAL_TYPES } from "../../api/dealRecords";
import { keys, mutationKeys } from "../../api/keys";
import { useCloudMutation } from "../../api/mutation";
import { useScope } from "../../api/scope";
import { projectMembersQuery } from "../../api/workspace";
import { Button, Drawer, FormField, Select, TextInput, textKey, useZodForm, type SelectOption } from "../../components";
import { useSocketSend } from "../../daemon/SocketSendContext";
import type { TextKey } from "../../i18n";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { useDebouncedValue } from "../../lib/useDebouncedValue";
import { usePipeline } from "./useDeals";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

const required = (key: TextKey) => z.string().trim().min(1, textKey(key));
const schema = z.object({
  name: required("crm.deals.nameRequired"),
  stageId: required("crm.deals.stageRequired"),
  amount: required("crm.deals.amountRequired"),
  ownerId: required("crm.deals.ownerRequired"),
  type: required("crm.deals.typeRequired"),
  priority: required("crm.deals.priorityRequired"),
  accountId: required("crm.deals.accountRequired"),
});
type Values = z.output<typeof schema>;
const EMPTY: Values = { name: "", stageId: "", amount: "", ownerId: "", type: "", priority: "", accountId: "" };

function Choice({ control, name, label, options, onEndReached }: { control: Control<Values>; name: keyof Values; label: string; options: SelectOption[]; onEndReached?(): void }) {
  const { t } = useTranslation();
  return (
    <FormField control={control} name={name} label={label} required>
      <Controller control={control} name={name} render={({ field }) => <Select value={field.value ?? ""} onValueChange={field.onChange} onBlur={field.onBlur} placeholder={t("crm.deals.choose")} options={options} onEndReached={onEndReached} />} />
    </FormField>
  );
}

export function CreateDealDrawer({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation();
  const scope = useScope();
  const send = useSocketSend();
  const pipeline = usePipeline();
  const form = useZodForm(schema, { defaultValues: EMPTY });
  const [accountText, setAccountText] = useState("");
  const accountSearch = useDebouncedValue(accountText, 300);
  const accounts = useInfiniteQuery(accountSelectQuery(scope, accountSearch, open));
  const members = useQuery({ ...projectMembersQuery(scope.orgName, scope.projectName), enabled: scope.ready && open });
  const sending = useRef(false);
  const create = useCloudMutation({
    fn: (v: NewDeal) => createDeal(scope, v),
    source: "deals.create",
    key: mutationKeys.dealCreate(scope.orgName, scope.projectName),
    invalidates: [keys.deals(scope.orgName, scope.projectName), keys.crm.dealSelect(scope.orgName, scope.projectName), keys.crm.accountDealLists()],
    success: "crm.deals.created",
    error: scope.ready ? "crm.deals.createFailed" : "crm.missingScope",
  });
  const close = (next: boolean) => {
    if (!next) setAccountText("");
    onOpenChange(next);
  };
  const submit = form.handleSubmit(async (v) => {
    if (sending.current) return;
    sending.current = true;
    try {
      const made = await create.mutateAsync(v);
      send({ type: "deal:fetch" });
      track(AnalyticsEvent.DEAL_CREATED, { dealId: made.id, source: "manual" });
      form.reset(EMPTY);
      close(false);
    } catch {
      // shown by the mutation; the drawer keeps its values
    } finally {
      sending.current = false;
    }
  });
  const accountOptions = (accounts.data?.pages.flatMap((p) => p.accounts) ?? []).map((a) => ({ value: a.id, label: a.name }));
  const memberOptions = (members.data ?? []).map((m) => ({ value: m.personId, label: m.name || m.emailId || t("crm.deals.unknownMember") }));
  return (
    <Drawer
      open={open}
      onOpenChange={close}
      title={t("crm.deals.drawerTitle")}
      footer={
        <>
          <Button onClick={() => close(false)}>{t("crm.cancel")}</Button>
          <Button variant="primary" type="submit" form="create-deal" busy={create.isPending}>
            {t("crm.create")}
          </Button>
        </>
      }
    >
      <form id="create-deal" className="kit-form" onSubmit={submit} noValidate>
        <FormField control={form.control} name="name" label={t("crm.deals.nameLabel")} required>
          <TextInput {...form.register("name")} />
        </FormField>
        <Choice control={form.control} name="stageId" label={t("crm.deals.stageLabel")} options={pipeline.map((s) => ({ value: s.id, label: s.name }))} />
        <FormField control={form.control} name="amount" label={t("crm.deals.amountLabel")} required>
          <TextInput type="number" inputMode="decimal" min="0" step="any" {...form.register("amount")} />
        </FormField>
        <Choice control={form.control} name="ownerId" label={t("crm.deals.ownerLabel")} options={memberOptions} />
        <Choice control={form.control} name="type" label={t("crm.deals.typeLabel")} options={DEAL_TYPES.map((v) => ({ value: v, label: t(`crm.deals.types.${v}`) }))} />
        <Choice control={form.control} name="priority" label={t("crm.deals.priorityLabel")} options={DEAL_PRIORITIES.map((v) => ({ value: v, label: t(`crm.deals.priorities.${v}`) }))} />
        <TextInput type="search" aria-label={t("crm.deals.accountSearch")} placeholder={t("crm.deals.accountSearch")} value={accountText} onChange={(e) => setAccountText(e.target.value)} />
        <Choice
          control={form.control}
          name="accountId"
          label={t("crm.deals.accountLabel")}
          options={accountOptions}
          onEndReached={() => void (accounts.hasNextPage && !accounts.isFetchingNextPage && accounts.fetchNextPage())}
        />
      </form>
    </Drawer>
  );
}
