import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useState } from "react";
import { Controller, useWatch } from "react-hook-form";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useProjects } from "../../../api/account";
import { keys } from "../../../api/keys";
import { sendInvite, useRoles } from "../../../api/orgAdmin";
import { invalidateKey } from "../../../api/query";
import { reportAndToast } from "../../../api/toast";
import { Button } from "../../../components/Button";
import { Checkbox } from "../../../components/Checkbox";
import { Dialog } from "../../../components/Dialog";
import { Field } from "../../../components/Field";
import { FormField, useZodForm } from "../../../components/form";
import { Select } from "../../../components/Select";
import { TextInput } from "../../../components/TextInput";
import { filterProjects, inviteSchema, projectChoices } from "./invite";
import { defaultRole, inviteRoles } from "./roles";
import { useCollator, useWorkspace } from "./useWorkspace";

const EMPTY = { email: "", roleId: "", projectInvites: [] as { projectId: number; roleId: string }[] };

export function InviteDialog({ open, onOpenChange, userRole }: { open: boolean; onOpenChange(open: boolean): void; userRole: string | null }) {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const ws = useWorkspace();
  const collator = useCollator();
  const orgRoles = useRoles(open ? ws.orgName : "", "org");
  const projectRoles = useRoles(open ? ws.orgName : "", "project");
  const projects = useProjects(open ? ws.orgName : "");
  const [search, setSearch] = useState("");
  const form = useZodForm(inviteSchema, { defaultValues: EMPTY, mode: "onChange" });
  const picked = useWatch({ control: form.control, name: "projectInvites" }) ?? [];
  const roleId = useWatch({ control: form.control, name: "roleId" });

  const roles = useMemo(() => inviteRoles(orgRoles.data ?? [], userRole, collator), [orgRoles.data, userRole, collator]);
  const pRoles = useMemo(() => inviteRoles(projectRoles.data ?? [], null, collator), [projectRoles.data, collator]);
  const choices = useMemo(() => projectChoices(projects.data ?? [], collator), [projects.data, collator]);
  const shown = filterProjects(choices, search);

  useEffect(() => {
    if (!open) return;
    form.reset(EMPTY);
    setSearch("");
  }, [open, form]);

  useEffect(() => {
    if (open && !roleId && roles.length > 0) form.setValue("roleId", defaultRole(roles), { shouldValidate: form.formState.isSubmitted });
  }, [open, roleId, roles, form]);

  const toggle = (projectId: number, on: boolean) => {
    const next = on ? [...picked, { projectId, roleId: defaultRole(pRoles) }] : picked.filter((p) => p.projectId !== projectId);
    form.setValue("projectInvites", next, { shouldValidate: true, shouldDirty: true });
  };
  const setProjectRole = (projectId: number, r: string) =>
    form.setValue(
      "projectInvites",
      picked.map((p) => (p.projectId === projectId ? { ...p, roleId: r } : p)),
      { shouldValidate: true },
    );

  const submit = form.handleSubmit(async (values) => {
    try {
      await sendInvite(ws.orgName, values);
      toast.success(t("workspace.invitationSent"));
      void invalidateKey(queries, keys.orgMembers(ws.orgName));
      void invalidateKey(queries, keys.orgInvites(ws.orgName));
      onOpenChange(false);
    } catch (e) {
      reportAndToast(e, { source: "invite-member-submit", toastMessage: t("workspace.invitationFailed") });
    }
  });

  const sending = form.formState.isSubmitting;
  const rolesUnusable = orgRoles.isPending || orgRoles.isError || roles.length === 0;
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !sending && onOpenChange(o)}
      title={t("workspace.inviteTitle")}
      description={t("workspace.inviteBody", { orgName: ws.orgTitle || ws.orgName })}
      footer={
        <Button variant="primary" type="submit" form="invite-member" busy={sending} disabled={sending || rolesUnusable}>
          {t("workspace.sendInvitation")}
        </Button>
      }
    >
      <form id="invite-member" className="workspace-stack" noValidate onSubmit={(e) => void submit(e)}>
        <FormField control={form.control} name="email" label={t("workspace.email")} required>
          <TextInput type="email" autoComplete="off" {...form.register("email")} />
        </FormField>
        {orgRoles.isPending ? (
          <p className="workspace-muted">{t("workspace.loadingRoles")}</p>
        ) : orgRoles.isError ? (
          <p className="workspace-error" role="alert">
            {t("workspace.rolesFailed")}{" "}
            <Button size="sm" onClick={() => void orgRoles.refetch()}>
              {t("workspace.retry")}
            </Button>
          </p>
        ) : roles.length === 0 ? (
          <p className="workspace-muted">{t("workspace.noRoles")}</p>
        ) : (
          <FormField control={form.control} name="roleId" label={t("workspace.role")} required>
            <Controller
              control={form.control}
              name="roleId"
              render={({ field }) => <Select value={field.value || undefined} onValueChange={field.onChange} options={roles.map((r) => ({ value: r.id, label: r.name }))} />}
            />
          </FormField>
        )}
        <FormField control={form.control} name="projectInvites" label={t("workspace.projectAccess")} hint={t("workspace.projectAccessBody")} required>
          <TextInput type="search" placeholder={t("workspace.searchProjects")} aria-label={t("workspace.searchProjects")} value={search} onChange={(e) => setSearch(e.target.value)} />
        </FormField>
        {shown.length === 0 ? (
          <p className="workspace-muted">{t("workspace.noProjects")}</p>
        ) : (
          <ul className="workspace-project-picks">
            {shown.map((p) => {
              const entry = picked.find((x) => x.projectId === p.projectId);
              return (
                <li key={p.projectId} className="workspace-project-pick">
                  <Field label={p.title} layout="inline">
                    <Checkbox checked={!!entry} onCheckedChange={(on) => toggle(p.projectId, on === true)} />
                  </Field>
                  {entry && pRoles.length > 0 && (
                    <Select
                      aria-label={t("workspace.projectRole", { project: p.title })}
                      value={entry.roleId || undefined}
                      onValueChange={(r) => setProjectRole(p.projectId, r)}
                      options={pRoles.map((r) => ({ value: r.id, label: r.name }))}
                    />
                  )}
                </li>
              );
            })}
          </ul>
        )}
      </form>
    </Dialog>
  );
}
