import { X } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import "../../../i18n/chunkTexts/workspace";
import { useProjectRecord, useProjectWrite } from "../../../api/projectRecord";
import { reportAndToast } from "../../../api/toast";
import { ErrorState } from "../../../components/ErrorState";
import { Field } from "../../../components/Field";
import { IconButton } from "../../../components/IconButton";
import { PageHeader } from "../../../components/PageHeader";
import { Select } from "../../../components/Select";
import { Skeleton } from "../../../components/Skeleton";
import { Switch } from "../../../components/Switch";
import { Tabs } from "../../../components/Tabs";
import { TextInput } from "../../../components/TextInput";
import { AnalyticsEvent, track } from "../../../lib/reporting";
import {
  addKeyword, AUTO_JOIN_SCOPES, changedMembers, CREATION_MODES, FIRST_CHOICES, INDUSTRIES, lastChoices, LANGUAGES, mergeMeetingSettings, NOTES_SENDING,
  readMeetingSettings, RECAP_VISIBILITY, RECORDING, RETENTION_DAYS, type MeetingChange, type MeetingSettings,
} from "./meetingSettings";
import { useWorkspace } from "./useWorkspace";
import "./workspace.css";

type ListField = "ignoreRules" | "joinRules" | "vocabulary";

// The form after one change, as the user sees it at once.
export function applyChange(form: MeetingSettings, change: MeetingChange): MeetingSettings {
  const m = changedMembers(change);
  const next = { ...form } as Record<string, unknown>;
  for (const [k, v] of Object.entries(m)) if (k in form) next[k] = v;
  return next as unknown as MeetingSettings;
}

export function ProjectMeetingsTab() {
  const { t } = useTranslation();
  const ws = useWorkspace();
  const record = useProjectRecord(ws.orgName, ws.projectName);
  const writeProject = useProjectWrite(ws.orgName, ws.projectName);
  const [form, setForm] = useState<MeetingSettings | null>(null);
  const loadedFor = useRef<string | null>(null);
  // What turning a switch on again restores.
  const last = useRef(FIRST_CHOICES);

  useEffect(() => {
    if (!record.data) return;
    const id = `${ws.orgName}\n${String(record.data.id ?? record.data.name ?? ws.projectName)}`;
    if (loadedFor.current === id) return;
    loadedFor.current = id;
    const read = readMeetingSettings(record.data.meetingSettings);
    last.current = lastChoices(last.current, read);
    setForm(read);
  }, [record.data, ws.orgName, ws.projectName]);

  const commit = (change: MeetingChange) => {
    if (!form) return;
    setForm((f) => (f ? applyChange(f, change) : f));
    last.current = lastChoices(last.current, change);
    const changed = changedMembers(change);
    void (async () => {
      try {
        if (!ws.orgName || !ws.projectName || !record.data) throw new Error("No active org/project");
        await writeProject.mutateAsync({ orgName: ws.orgName, projectName: ws.projectName, change: (r) => mergeMeetingSettings(r, changed) });
        track(AnalyticsEvent.PROJECT_UPDATED, { projectId: ws.projectName, fieldsChanged: Object.keys(changed).length });
      } catch (e) {
        reportAndToast(e, { source: "project-meetings-settings-commit", toastMessage: t("workspace.saveFailed") });
      }
    })();
  };

  if (record.isPending && ws.projectName) return <Skeleton lines={6} />;
  if (record.isError) return <ErrorState description={t("workspace.projectFailed")} onRetry={() => void record.refetch()} retrying={record.isFetching} />;
  if (!form) return <Skeleton lines={6} />;

  const set = (field: Extract<MeetingChange, { kind: "set" }>["field"], value: unknown) => commit({ kind: "set", field, value });
  const choice = (field: Extract<MeetingChange, { kind: "set" }>["field"], label: string, values: readonly string[], labelOf: (v: string) => string) => (
    <Field label={label}>
      <Select value={String(form[field])} onValueChange={(v) => set(field, v)} options={values.map((v) => ({ value: v, label: labelOf(v) }))} disabled={!ws.canEdit} />
    </Field>
  );
  const toggle = (label: string, checked: boolean, onChange: (on: boolean) => void, hint?: string) => (
    <Field label={label} hint={hint} layout="inline">
      <Switch checked={checked} onCheckedChange={onChange} disabled={!ws.canEdit} />
    </Field>
  );
  const keywords = (field: ListField, label: string, hint: string | undefined, placeholder: string) => (
    <KeywordList label={label} hint={hint} placeholder={placeholder} items={form[field]} disabled={!ws.canEdit} onChange={(next) => set(field, next)} />
  );
  const block = (title: string, children: ReactNode) => (
    <section className="workspace-section">
      <h4 className="workspace-eyebrow">{title}</h4>
      {children}
    </section>
  );

  const tabs = [
    {
      value: "join",
      label: t("workspace.tabJoin"),
      content: (
        <>
          {block(t("workspace.meetingLanguage"), choice("language", t("workspace.language"), LANGUAGES, (v) => t(`workspace.languages.${v as (typeof LANGUAGES)[number]}`)))}
          {block(
            t("workspace.meetingRules"),
            <>
              {toggle(t("workspace.autoJoin"), !!form.autoJoinType, (on) => commit({ kind: "autoJoin", on, scope: last.current.scope }), t("workspace.autoJoinBody"))}
              {form.autoJoinType && (
                <Field label={t("workspace.scope")}>
                  <Select
                    value={form.autoJoinType}
                    onValueChange={(v) => commit({ kind: "scope", scope: v })}
                    options={AUTO_JOIN_SCOPES.map((v) => ({ value: v, label: t(`workspace.autoJoinScopes.${v}`) }))}
                    disabled={!ws.canEdit}
                  />
                </Field>
              )}
            </>,
          )}
          {block(t("workspace.barRules"), keywords("ignoreRules", t("workspace.barRules"), t("workspace.barRulesBody"), t("workspace.keywordPlaceholder")))}
          {block(t("workspace.joinRules"), keywords("joinRules", t("workspace.joinRules"), t("workspace.joinRulesBody"), t("workspace.keywordPlaceholder")))}
        </>
      ),
    },
    {
      value: "recording",
      label: t("workspace.tabRecording"),
      content: (
        <>
          {block(t("workspace.meetingRecordings"), choice("recording", t("workspace.record"), RECORDING, (v) => t(`workspace.recordingChoices.${v as (typeof RECORDING)[number]}`)))}
          {block(
            t("workspace.autoDeleteTitle"),
            <>
              {toggle(t("workspace.autoDelete"), form.retention !== null, (on) => commit({ kind: "autoDelete", on, days: last.current.days }))}
              {form.retention && (
                <Field label={t("workspace.retention")}>
                  <Select
                    value={String(form.retention.value)}
                    onValueChange={(v) => commit({ kind: "retention", days: Number(v) })}
                    options={RETENTION_DAYS.map((d) => ({ value: String(d), label: t("workspace.days", { count: d }) }))}
                    disabled={!ws.canEdit}
                  />
                </Field>
              )}
            </>,
          )}
        </>
      ),
    },
    {
      value: "privacy",
      label: t("workspace.tabPrivacy"),
      content: (
        <>
          {block(
            t("workspace.whoCanView"),
            <>
              {choice("recapVisibility", t("workspace.recapVisibility"), RECAP_VISIBILITY, (v) => t(`workspace.visibility.${v as (typeof RECAP_VISIBILITY)[number]}`))}
              {toggle(t("workspace.guestAccess"), form.guestAccessToPublicMeetings, (on) => set("guestAccessToPublicMeetings", on))}
            </>,
          )}
          {block(t("workspace.whoGetsNotified"), choice("notesSending", t("workspace.notesSending"), NOTES_SENDING, (v) => t(`workspace.notes.${v as (typeof NOTES_SENDING)[number]}`)))}
        </>
      ),
    },
    {
      value: "ai",
      label: t("workspace.tabAi"),
      content: (
        <>
          {block(t("workspace.liveMeetings"), toggle(t("workspace.talkToQuor"), form.chatInteraction, (on) => commit({ kind: "chatInteraction", on })))}
          {block(
            t("workspace.chatSettings"),
            <>
              {toggle(t("workspace.keyTakeaways"), form.sendKeyTakeawaysInChat, (on) => set("sendKeyTakeawaysInChat", on))}
              {toggle(t("workspace.actionItems"), form.sendActionItemsBeforeEnd, (on) => set("sendActionItemsBeforeEnd", on))}
            </>,
          )}
          {block(t("workspace.aiCustomization"), choice("industry", t("workspace.industry"), INDUSTRIES, (v) => t(`workspace.industries.${v as (typeof INDUSTRIES)[number]}`)))}
          {block(t("workspace.customVocabulary"), keywords("vocabulary", t("workspace.customVocabulary"), undefined, t("workspace.vocabularyPlaceholder")))}
        </>
      ),
    },
    {
      value: "automation",
      label: t("workspace.tabAutomation"),
      content: block(
        t("workspace.creationSettings"),
        <>
          {choice("userCreation", t("workspace.userCreation"), CREATION_MODES, (v) => t(`workspace.userModes.${v as (typeof CREATION_MODES)[number]}`))}
          {choice("accountCreation", t("workspace.accountCreation"), CREATION_MODES, (v) => t(`workspace.accountModes.${v as (typeof CREATION_MODES)[number]}`))}
        </>,
      ),
    },
  ];

  return (
    <div className="workspace-tab">
      <PageHeader title={t("workspace.meetingsTitle")} description={t("workspace.meetingsBody")} />
      {!ws.canEdit && <p className="workspace-muted">{t("workspace.readOnly")}</p>}
      <fieldset className="workspace-fieldset" disabled={!ws.canEdit}>
        <Tabs tabs={tabs} label={t("workspace.meetingsTitle")} />
      </fieldset>
    </div>
  );
}

function KeywordList({ label, hint, placeholder, items, disabled, onChange }: { label: string; hint?: string; placeholder: string; items: string[]; disabled: boolean; onChange(next: string[]): void }) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  return (
    // Each list is alone in a section headed by its name.
    <Field label={label} hint={hint} labelHidden>
      <div className="workspace-stack">
        {items.length > 0 && (
          <ul className="workspace-chips">
            {items.map((w) => (
              <li key={w} className="workspace-chip">
                {w}
                <IconButton size="sm" label={t("workspace.removeKeyword", { word: w })} icon={<X />} disabled={disabled} onClick={() => onChange(items.filter((x) => x !== w))} />
              </li>
            ))}
          </ul>
        )}
        <TextInput
          value={text}
          placeholder={placeholder}
          disabled={disabled}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== "Enter") return;
            e.preventDefault();
            const next = addKeyword(items, text);
            setText("");
            if (next.length !== items.length) onChange(next);
          }}
        />
      </div>
    </Field>
  );
}

export default ProjectMeetingsTab;
