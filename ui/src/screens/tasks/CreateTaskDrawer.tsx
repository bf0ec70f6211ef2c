import { useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { Controller, useWatch, type Control } from "react-hook-form";
import { useTranslation } from "react-i18next";
import { z } from "../../lib/zod";
import { contactSelectQuery } from "../../api/accounts";
import { dealSelectQuery } from "../../api/deals";
import { mutationKeys } from "../../api/keys";
import { useCloudMutation } from "../../api/mutation";
import { useScope } from "../../api/scope";
import { createTask, taskKeys, type NewTask } from "../../api/tasks";
import { DUE_CHOICES, dueTo, TIME_CHOICES } from "../../api/taskRecords";
import { projectMembersQuery } from "../../api/workspace";
import { Button, Drawer, FormField, Select, TextArea, TextInput, textKey, useZodForm, type SelectOption } from "../../components";
import { AnalyticsEvent, track } from "../../lib/reporting";
import { useDebouncedValue } from "../../lib/useDebouncedValue";
import { pageTaskDefaults } from "../../stores/pageStores";
import { TASK_PRIORITIES, useTaskDefaults } from "../../stores/taskDefaults";
import "../../i18n/chunkTexts/crm";
import "../../components/pageLayout.css";

const TYPES = ["call", "email", "linkedin", "custom"] as const;
const LINKEDIN = ["view-linkedin-profile", "linkedin-general", "send-message-to-linkedin", "send-linkedin-connection-request", "interact-with-linkedin-post"] as const;
const NO_TIME = "none";
const NO_DEAL = "none";

const schema = z
  .object({
    title: z.string().trim().min(1, textKey("crm.tasks.titleRequired")),
    description: z.string(),
    taskType: z.string().min(1, textKey("crm.tasks.typeRequired")),
    linkedinTaskType: z.string(),
    priority: z.string().min(1, textKey("crm.tasks.priorityRequired")),
    masterId: z.string().min(1, textKey("crm.tasks.contactRequired")),
    assignedTo: z.string().min(1, textKey("crm.tasks.assigneeRequired")),
    dealId: z.string(),
    dueDate: z.string(),
    time: z.string(),
  })
  .refine((v) => v.taskType !== "linkedin" || v.linkedinTaskType !== "", { path: ["linkedinTaskType"], ...textKey("crm.tasks.linkedinRequired") });
type Values = z.output<typeof schema>;

function Choice({
  control,
  name,
  label,
  options,
  required = false,
  onEndReached,
}: {
  control: Control<Values>;
  name: keyof Values;
  label: string;
  options: SelectOption[];
  required?: boolean;
  onEndReached?(): void;
}) {
  const { t } = useTranslation();
  return (
    <FormField control={control} name={name} label={label} required={required}>
      <Controller control={control} name={name} render={({ field }) => <Select value={field.value ?? ""} onValueChange={field.onChange} onBlur={field.onBlur} placeholder={t("crm.tasks.choose")} options={options} onEndReached={onEndReached} />} />
    </FormField>
  );
}

export function CreateTaskDrawer({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t } = useTranslation();
  const scope = useScope();
  const defaults = useTaskDefaults(pageTaskDefaults());
  const initial = (): Values => ({ title: "", description: "", taskType: "", linkedinTaskType: "", priority: defaults.priority, masterId: "", assignedTo: "", dealId: "", dueDate: defaults.dueDate, time: "" });
  const form = useZodForm(schema, { defaultValues: initial() });
  // Every opening starts from the defaults as they are now.
  useEffect(() => {
    if (open) form.reset(initial());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, defaults.priority, defaults.dueDate]);
  const type = useWatch({ control: form.control, name: "taskType" });
  const [contactText, setContactText] = useState("");
  const contactSearch = useDebouncedValue(contactText, 300);
  const contacts = useInfiniteQuery(contactSelectQuery(scope, contactSearch, open));
  const members = useQuery({ ...projectMembersQuery(scope.orgName, scope.projectName), enabled: scope.ready && open });
  const deals = useQuery(dealSelectQuery(scope, open));
  const sending = useRef(false);
  const create = useCloudMutation({
    fn: (v: NewTask) => createTask(scope, v),
    source: "tasks.create",
    key: mutationKeys.taskCreate(scope.orgName, scope.projectName),
    invalidates: taskKeys(),
    success: "crm.tasks.created",
    error: scope.ready ? "crm.tasks.createFailed" : "crm.missingScope",
  });
  const close = (next: boolean) => {
    if (!next) setContactText("");
    onOpenChange(next);
  };
  const submit = form.handleSubmit(async (v) => {
    if (sending.current) return;
    sending.current = true;
    try {
      const made = await create.mutateAsync({
        title: v.title,
        taskType: v.taskType,
        linkedinTaskType: v.linkedinTaskType || undefined,
        priority: v.priority,
        assignedTo: v.assignedTo,
        masterId: v.masterId,
        dueTo: dueTo(v.dueDate, v.time && v.time !== NO_TIME ? v.time : undefined, Date.now()),
        dealId: v.dealId && v.dealId !== NO_DEAL ? v.dealId : undefined,
        notes: v.description,
      });
      track(AnalyticsEvent.TASK_CREATED, { taskId: made.id, hasDueDate: v.dueDate !== "" });
      close(false);
    } catch {
      // shown by the mutation; the drawer keeps its values
    } finally {
      sending.current = false;
    }
  });
  const contactOptions = (contacts.data?.pages.flatMap((p) => p.contacts) ?? [])
    .filter((c) => c.id && !c.placeholderId)
    .map((c) => ({ value: c.id, label: c.user || c.email || t("crm.tasks.unknownContact") }));
  const memberOptions = (members.data ?? []).map((m) => ({ value: m.personId, label: m.name || m.emailId || t("crm.deals.unknownMember") }));
  return (
    <Drawer
      open={open}
      onOpenChange={close}
      title={t("crm.tasks.drawerTitle")}
      footer={
        <>
          <Button onClick={() => close(false)}>{t("crm.cancel")}</Button>
          <Button variant="primary" type="submit" form="create-task" busy={create.isPending}>
            {t("crm.create")}
          </Button>
        </>
      }
    >
      <form id="create-task" className="kit-form" onSubmit={submit} noValidate>
        <FormField control={form.control} name="title" label={t("crm.tasks.titleLabel")} required>
          <TextInput {...form.register("title")} />
        </FormField>
        <FormField control={form.control} name="description" label={t("crm.tasks.descriptionLabel")}>
          <TextArea {...form.register("description")} rows={3} />
        </FormField>
        <Choice control={form.control} name="taskType" label={t("crm.tasks.typeLabel")} required options={TYPES.map((v) => ({ value: v, label: t(`crm.tasks.types.${v}`) }))} />
        {type === "linkedin" && (
          <Choice control={form.control} name="linkedinTaskType" label={t("crm.tasks.linkedinLabel")} required options={LINKEDIN.map((v) => ({ value: v, label: t(`crm.tasks.linkedin.${v}`) }))} />
        )}
        <Choice control={form.control} name="priority" label={t("crm.tasks.priorityLabel")} required options={TASK_PRIORITIES.map((v) => ({ value: v, label: t(`crm.tasks.priorities.${v}`) }))} />
        <TextInput type="search" aria-label={t("crm.tasks.contactSearch")} placeholder={t("crm.tasks.contactSearch")} value={contactText} onChange={(e) => setContactText(e.target.value)} />
        <Choice
          control={form.control}
          name="masterId"
          label={t("crm.tasks.contactLabel")}
          required
          options={contactOptions}
          onEndReached={() => void (contacts.hasNextPage && !contacts.isFetchingNextPage && contacts.fetchNextPage())}
        />
        <Choice control={form.control} name="assignedTo" label={t("crm.tasks.assigneeLabel")} required options={memberOptions} />
        <Choice control={form.control} name="dealId" label={t("crm.tasks.dealLabel")} options={[{ value: NO_DEAL, label: t("crm.tasks.noDeal") }, ...(deals.data ?? []).map((d) => ({ ...d, label: d.label || t("crm.deals.untitled") }))]} />
        <Choice control={form.control} name="dueDate" label={t("crm.tasks.dueLabel")} options={DUE_CHOICES.map((v) => ({ value: v, label: t(`crm.tasks.dueChoices.${v}`) }))} />
        <Choice control={form.control} name="time" label={t("crm.tasks.timeLabel")} options={[{ value: NO_TIME, label: t("crm.tasks.noTime") }, ...TIME_CHOICES]} />
      </form>
    </Drawer>
  );
}
