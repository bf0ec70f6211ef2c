import { useQueryClient } from "@tanstack/react-query";
import { ChevronDown, ImageUp, X } from "lucide-react";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import "../../../i18n/chunkTexts/workspace";
import { useProjects, useUpdateMe } from "../../../api/account";
import { keys } from "../../../api/keys";
import { deleteProject, uploadProjectLogo, useProjectRecord, useProjectWrite } from "../../../api/projectRecord";
import { IMAGE_EXTENSIONS, imageType, uploadFileName } from "../uploadFile";
import { invalidateKey } from "../../../api/query";
import { reportAndToast } from "../../../api/toast";
import { Avatar } from "../../../components/Avatar";
import { Button } from "../../../components/Button";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { DropdownMenu } from "../../../components/DropdownMenu";
import { Field } from "../../../components/Field";
import { IconButton } from "../../../components/IconButton";
import { Select } from "../../../components/Select";
import { TextInput } from "../../../components/TextInput";
import { useTheme, type Theme } from "../../../components/theme";
import { AnalyticsEvent, track } from "../../../lib/reporting";
import { shell } from "../../../shell";
import { useAppStoreShallow } from "../../../stores/appStore";
import { addDomain, mergeCompanySettings } from "./meetingSettings";
import { byTitle, companyDomain, currentProject, displayName } from "./projectCard";
import { supportedZones } from "./timeZones";
import { useCollator, useSwitches, useWorkspace } from "./useWorkspace";
import "./workspace.css";

const LEVELS = ["superadmin", "owner", "admin", "member", "read_only", "inbox_manager", "na"] as const;
const pictureOf = (r: Record<string, unknown> | undefined) => {
  for (const k of ["logoUrl", "logo", "pictureUrl", "picture", "imageUrl", "image"]) if (typeof r?.[k] === "string" && r[k]) return r[k] as string;
  return null;
};

export function ProjectGeneralTab() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const ws = useWorkspace();
  const collator = useCollator();
  const switches = useSwitches();
  const projects = useProjects(ws.orgName);
  const record = useProjectRecord(ws.orgName, ws.projectName);
  const writeProject = useProjectWrite(ws.orgName, ws.projectName);
  const updateMe = useUpdateMe();
  const { theme, setTheme } = useTheme();
  const store = useAppStoreShallow((s) => ({ onboardingProjectName: s.onboardingProjectName, onboardingOrgName: s.onboardingOrgName, user: s.user }));
  const [uploading, setUploading] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [typed, setTyped] = useState("");
  const zoneOptions = useMemo(() => supportedZones().map((z) => ({ value: z, label: z })), []);

  const list = projects.data ?? [];
  const current = currentProject(list, ws.me?.config?.lastProject) ?? record.data;
  const name = displayName({ project: current, onboardingProjectName: store.onboardingProjectName, storeOrgName: (store.user?.orgName as string | undefined) ?? null });
  const domain = companyDomain({ profileEmail: ws.me?.emailId, storeEmail: store.user?.email, onboardingOrgName: store.onboardingOrgName });
  const company = (record.data?.companySettings ?? {}) as { domains?: unknown; defaultProjectLevel?: unknown };
  const domains = Array.isArray(company.domains) ? company.domains.filter((d): d is string => typeof d === "string") : [];
  const level = typeof company.defaultProjectLevel === "string" ? company.defaultProjectLevel : "member";
  const timezone = (ws.me?.config?.lastOrg as { timezoneId?: string } | undefined)?.timezoneId;
  const onlyProject = projects.isSuccess && list.length <= 1;

  const saveCompany = async (changed: Record<string, unknown>) => {
    try {
      if (!ws.orgName || !ws.projectName) throw new Error("No active org/project");
      await writeProject.mutateAsync({ orgName: ws.orgName, projectName: ws.projectName, change: (r) => mergeCompanySettings(r, changed) });
      track(AnalyticsEvent.PROJECT_UPDATED, { projectId: ws.projectName, fieldsChanged: Object.keys(changed).length });
    } catch (e) {
      reportAndToast(e, { source: "project-domains-save", toastMessage: t("workspace.saveFailed") });
    }
  };
  const addTypedDomain = (text: string) => {
    const next = addDomain(domains, text);
    if (next) void saveCompany({ domains: next });
  };

  const setTimezone = async (zone: string) => {
    const config = ws.me?.config;
    try {
      if (!config?.lastOrg) throw new Error("No active organization");
      await updateMe.mutateAsync({ config: { ...config, lastOrg: { ...config.lastOrg, timezoneId: zone } as typeof config.lastOrg } });
    } catch (e) {
      reportAndToast(e, { source: "project-general-set-timezone", toastMessage: t("workspace.saveFailed") });
    }
  };

  const changeLogo = async () => {
    if (uploading) return;
    setUploading(true);
    try {
      if (!ws.orgName || !ws.projectName) throw new Error(t("workspace.projectUnavailable"));
      const picked = await shell().facilities.openDialog({ title: t("workspace.chooseLogo"), multiple: false, filters: [{ name: t("workspace.images"), extensions: [...IMAGE_EXTENSIONS] }] });
      const path = picked?.[0];
      if (!path) return;
      const fileName = uploadFileName(path, "logo");
      const blob = await shell().facilities.readFileBlob(path);
      await uploadProjectLogo(ws.orgName, ws.projectName, new File([blob], fileName, { type: imageType(fileName) }));
      void invalidateKey(queries, keys.project(ws.orgName, ws.projectName));
    } catch (e) {
      reportAndToast(e, { source: "change-project-logo", toastMessage: t("workspace.logoFailed") });
    } finally {
      setUploading(false);
      if (ws.orgName) void invalidateKey(queries, keys.projects(ws.orgName));
    }
  };

  const removeProject = async () => {
    try {
      await deleteProject(queries, ws.orgName, ws.projectName);
    } catch (e) {
      reportAndToast(e, { source: "delete-project", toastMessage: t("workspace.deleteProjectFailed") });
      throw e;
    }
    track(AnalyticsEvent.PROJECT_DELETED, { projectId: ws.projectName });
    toast.success(t("workspace.projectDeleted"));
    const next = list.find((p) => p.name !== ws.projectName);
    if (next) await switches.project(next);
  };

  const themes: Theme[] = ["light", "dark", "system"];
  const themeLabel = { light: t("workspace.themeLight"), dark: t("workspace.themeDark"), system: t("workspace.themeSystem") };
  return (
    <div className="workspace-tab">
      <section className="workspace-card" aria-label={t("workspace.projectCard")}>
        <Avatar name={name} src={pictureOf(record.data)} size="lg" />
        <div className="workspace-card-text">
          <span className="workspace-card-name">{name}</span>
          <span className="workspace-muted">{domain ?? t("workspace.noDomain")}</span>
        </div>
        <div className="workspace-actions">
          <DropdownMenu
            trigger={
              <Button size="sm" icon={<ChevronDown />} disabled={!projects.isSuccess}>
                {t("workspace.changeProject")}
              </Button>
            }
            items={byTitle(list, collator).map((p) => {
              const current = p.name === ws.projectName;
              return { label: String(p.title || p.name), current, onSelect: () => void (current || switches.project(p)) };
            })}
          />
          <Button size="sm" icon={<ImageUp />} busy={uploading} disabled={!ws.canEdit || uploading} onClick={() => void changeLogo()}>
            {uploading ? t("workspace.uploading") : t("workspace.changeLogo")}
          </Button>
        </div>
      </section>
      {!ws.canEdit && <p className="workspace-muted">{t("workspace.readOnly")}</p>}
      <fieldset className="workspace-fieldset" disabled={!ws.canEdit}>
        <section className="workspace-section" aria-labelledby="project-general">
          <h3 id="project-general" className="workspace-eyebrow">
            {t("workspace.project")}
          </h3>
          <div className="workspace-field">
            <span className="workspace-label">{t("workspace.projectName")}</span>
            <span className="workspace-value">{name}</span>
          </div>
          <Field label={t("workspace.timezone")} hint={t("workspace.timezoneBody")}>
            <Select value={timezone} placeholder={t("workspace.timezonePlaceholder")} onValueChange={(z) => void setTimezone(z)} options={zoneOptions} disabled={!ws.canEdit} />
          </Field>
          <div className="workspace-field">
            <span className="workspace-label">{t("workspace.domainTitle")}</span>
            <p className="workspace-muted">{t("workspace.domainBody")}</p>
            {domains.length > 0 && (
              <ul className="workspace-chips" aria-label={t("workspace.domainTitle")}>
                {domains.map((d) => (
                  <li key={d} className="workspace-chip">
                    {d}
                    <IconButton size="sm" label={t("workspace.removeDomainLabel", { domain: d })} icon={<X />} onClick={() => void saveCompany({ domains: domains.filter((x) => x !== d) })} />
                  </li>
                ))}
              </ul>
            )}
            <DomainField onAdd={addTypedDomain} />
          </div>
          <Field label={t("workspace.autoAccess")} hint={t("workspace.autoAccessBody")}>
            <Select value={level} onValueChange={(v) => void saveCompany({ defaultProjectLevel: v })} options={LEVELS.map((l) => ({ value: l, label: t(`workspace.level.${l}`) }))} disabled={!ws.canEdit} />
          </Field>
        </section>
      </fieldset>
      <section className="workspace-section" aria-labelledby="project-appearance">
        <h3 id="project-appearance" className="workspace-eyebrow">
          {t("workspace.appearance")}
        </h3>
        <Field label={t("workspace.theme")}>
          <Select value={theme} onValueChange={(v) => setTheme(v as Theme)} options={themes.map((v) => ({ value: v, label: themeLabel[v] }))} />
        </Field>
      </section>
      <fieldset className="workspace-fieldset" disabled={!ws.canEdit}>
        <section className="workspace-section workspace-danger" aria-labelledby="project-danger">
          <h3 id="project-danger" className="workspace-eyebrow workspace-eyebrow-danger">
            {t("workspace.dangerZone")}
          </h3>
          <div className="workspace-inline workspace-spread">
            <div className="workspace-card-text">
              <span className="workspace-card-name">{t("workspace.deleteProject")}</span>
              <span className="workspace-muted">{onlyProject ? t("workspace.onlyProject") : t("workspace.deleteProjectBody")}</span>
            </div>
            <Button
              variant="danger"
              disabled={!ws.canEdit || onlyProject || !projects.isSuccess}
              onClick={() => {
                setTyped("");
                setDeleting(true);
              }}
            >
              {t("workspace.deleteProject")}
            </Button>
          </div>
        </section>
      </fieldset>
      <DeleteProjectDialog open={deleting} onOpenChange={setDeleting} name={name} typed={typed} setTyped={setTyped} onConfirm={removeProject} />
    </div>
  );
}

// Its own state, so that typing re-renders the field alone, not the tab with its zone list.
function DomainField({ onAdd }: { onAdd(text: string): void }) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const add = () => {
    onAdd(text);
    setText("");
  };
  return (
    <div className="workspace-inline">
      <TextInput
        aria-label={t("workspace.addDomain")}
        placeholder={t("workspace.domainPlaceholder")}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            add();
          }
        }}
      />
      <Button onClick={add}>{t("workspace.addDomain")}</Button>
    </div>
  );
}

function DeleteProjectDialog(p: { open: boolean; onOpenChange(o: boolean): void; name: string; typed: string; setTyped(v: string): void; onConfirm(): Promise<void> }) {
  const { t } = useTranslation();
  const matches = p.typed.trim() === p.name;
  return (
    <ConfirmDialog
      open={p.open}
      onOpenChange={p.onOpenChange}
      title={t("workspace.deleteProjectTitle")}
      description={t("workspace.deleteProjectConfirm", { name: p.name })}
      confirmLabel={t("workspace.delete")}
      cancelLabel={t("workspace.cancel")}
      tone="danger"
      confirmDisabled={!matches}
      onConfirm={p.onConfirm}
    >
      <Field label={t("workspace.typeProjectName")}>
        <TextInput value={p.typed} onChange={(e) => p.setTyped(e.target.value)} autoComplete="off" />
      </Field>
    </ConfirmDialog>
  );
}

export default ProjectGeneralTab;
