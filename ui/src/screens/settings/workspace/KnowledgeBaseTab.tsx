import { useQueryClient } from "@tanstack/react-query";
import { FileText, Globe, Plus, Trash2, Type } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import "../../../i18n/chunkTexts/workspace";
import { keys } from "../../../api/keys";
import { addKnowledgeFile, addKnowledgePage, deleteKnowledge, documentTypeOf, useKnowledgeList } from "../../../api/projectRecord";
import { uploadFileName } from "../uploadFile";
import { invalidateKey } from "../../../api/query";
import { reportAndToast } from "../../../api/toast";
import { Badge, type BadgeTone } from "../../../components/Badge";
import { Button } from "../../../components/Button";
import { Dialog } from "../../../components/Dialog";
import { DropdownMenu } from "../../../components/DropdownMenu";
import { EmptyState } from "../../../components/EmptyState";
import { ErrorState } from "../../../components/ErrorState";
import { Field } from "../../../components/Field";
import { IconButton } from "../../../components/IconButton";
import { PageHeader } from "../../../components/PageHeader";
import { Skeleton } from "../../../components/Skeleton";
import { TextArea } from "../../../components/TextArea";
import { TextInput } from "../../../components/TextInput";
import { shell } from "../../../shell";
import { knowledgeSources, snippetFileName, type KnowledgeSource, type KnowledgeStatus } from "./knowledge";
import { useWorkspace } from "./useWorkspace";
import "./workspace.css";

const TONES: Record<KnowledgeStatus, BadgeTone> = { active: "success", uploaded: "neutral", pending: "warning", running: "accent", failed: "danger" };
const ICONS = { website: Globe, file: FileText, text: Type } as const;

export function KnowledgeBaseTab() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const ws = useWorkspace();
  const list = useKnowledgeList(ws.orgName, ws.projectName);
  const sources = useMemo(() => knowledgeSources(list.data), [list.data]);
  const [form, setForm] = useState<"website" | "text" | null>(null);
  const [url, setUrl] = useState("");
  const [title, setTitle] = useState("");
  const [content, setContent] = useState("");
  const [busy, setBusy] = useState(false);
  const refetch = () => invalidateKey(queries, keys.knowledgeList(ws.orgName, ws.projectName));

  // Sources whose delete is on its way: a second press sends nothing.
  const [deleting, setDeleting] = useState<ReadonlySet<string>>(() => new Set());
  const deletingNow = useRef(new Set<string>());

  // The server's words, else the tab's own: never the client's error text with its address.
  const failed = (e: unknown, report: string, fallback: string) => reportAndToast(e, { source: "knowledge-base", toastMessage: fallback, context: { message: report } });

  const addFile = async () => {
    let path: string | undefined;
    try {
      path = (await shell().facilities.openDialog({ title: t("workspace.fileUpload"), multiple: false, filters: [{ name: t("workspace.documents"), extensions: ["pdf", "docx", "txt"] }] }))?.[0];
    } catch {
      return;
    }
    if (!path) return;
    setBusy(true);
    try {
      const name = uploadFileName(path, "file");
      const blob = await shell().facilities.readFileBlob(path);
      await addKnowledgeFile(ws.orgName, ws.projectName, new File([blob], name, { type: documentTypeOf(name) }));
      await refetch();
      toast.success(t("workspace.fileUploaded"));
    } catch (e) {
      failed(e, "[knowledge-base] file upload failed", t("workspace.fileFailed"));
    } finally {
      setBusy(false);
    }
  };

  const addWebsite = async () => {
    const trimmed = url.trim();
    if (!trimmed || busy) return;
    setBusy(true);
    try {
      await addKnowledgePage(ws.orgName, ws.projectName, trimmed);
      await refetch();
      setForm(null);
      setUrl("");
      toast.success(t("workspace.websiteAdded"));
    } catch (e) {
      failed(e, "[knowledge-base] website add failed", t("workspace.websiteFailed"));
    } finally {
      setBusy(false);
    }
  };

  const addText = async () => {
    if ((!title.trim() && !content.trim()) || busy) return;
    setBusy(true);
    try {
      await addKnowledgeFile(ws.orgName, ws.projectName, new File([content], snippetFileName(title), { type: "text/plain" }));
      await refetch();
      setForm(null);
      setTitle("");
      setContent("");
      toast.success(t("workspace.textAdded"));
    } catch (e) {
      failed(e, "[knowledge-base] text add failed", t("workspace.textFailed"));
    } finally {
      setBusy(false);
    }
  };

  // Every page of the source goes at once; however many fail, the user hears of it once.
  const remove = async (s: KnowledgeSource) => {
    if (deletingNow.current.has(s.id)) return;
    deletingNow.current.add(s.id);
    setDeleting(new Set(deletingNow.current));
    try {
      const outcomes = await Promise.allSettled(s.knowledgeIds.map((id) => deleteKnowledge(ws.orgName, ws.projectName, id)));
      if (outcomes.some((o) => o.status === "fulfilled")) await refetch();
      const failure = outcomes.find((o): o is PromiseRejectedResult => o.status === "rejected");
      if (failure) reportAndToast(failure.reason, { source: "knowledge-delete", toastMessage: t("workspace.somethingWrong") });
    } finally {
      deletingNow.current.delete(s.id);
      setDeleting(new Set(deletingNow.current));
    }
  };

  const disabled = !ws.canEdit || !ws.ready;
  return (
    <div className="workspace-tab">
      <PageHeader
        title={t("workspace.knowledgeTitle")}
        description={t("workspace.knowledgeBody")}
        actions={
          <DropdownMenu
            trigger={
              <Button variant="primary" icon={<Plus />} disabled={disabled} busy={busy}>
                {t("workspace.addSource")}
              </Button>
            }
            items={[
              { heading: t("workspace.chooseSourceType") },
              { label: `${t("workspace.fileUpload")} — ${t("workspace.fileUploadBody")}`, icon: <FileText />, onSelect: () => void addFile() },
              { label: `${t("workspace.textSnippet")} — ${t("workspace.textSnippetBody")}`, icon: <Type />, onSelect: () => setForm("text") },
              { label: `${t("workspace.website")} — ${t("workspace.websiteBody")}`, icon: <Globe />, onSelect: () => setForm("website") },
            ]}
          />
        }
      />
      {!ws.canEdit && <p className="workspace-muted">{t("workspace.readOnly")}</p>}
      {list.isPending && ws.ready && <Skeleton lines={3} />}
      {list.isError && <ErrorState description={t("workspace.knowledgeFailed")} onRetry={() => void list.refetch()} retrying={list.isFetching} />}
      {list.isSuccess && sources.length === 0 && <EmptyState title={t("workspace.knowledgeEmpty")} />}
      {sources.length > 0 && (
        <ul className="workspace-sources" aria-label={t("workspace.knowledgeTitle")}>
          {sources.map((s) => {
            const Icon = ICONS[s.icon];
            return (
              <li key={s.id} className="workspace-source">
                <Icon className="workspace-source-icon" aria-hidden="true" />
                <div className="workspace-card-text">
                  <span className="workspace-card-name">{s.name}</span>
                  {s.pages !== null && <span className="workspace-muted">{t("workspace.pagesIndexed", { count: s.pages })}</span>}
                </div>
                <Badge tone={TONES[s.status]}>{t(`workspace.status.${s.status}`)}</Badge>
                <IconButton
                  label={t("workspace.deleteSourceLabel", { name: s.name })}
                  icon={<Trash2 />}
                  disabled={disabled}
                  busy={deleting.has(s.id)}
                  onClick={() => void remove(s)}
                />
              </li>
            );
          })}
        </ul>
      )}
      <Dialog
        open={form === "website"}
        onOpenChange={(o) => !o && !busy && setForm(null)}
        title={t("workspace.website")}
        description={t("workspace.websiteBody")}
        size="sm"
        footer={
          <Button variant="primary" disabled={!url.trim() || busy} busy={busy} onClick={() => void addWebsite()}>
            {t("workspace.add")}
          </Button>
        }
      >
        <Field label={t("workspace.webUrl")}>
          <TextInput
            type="url"
            value={url}
            placeholder="https://"
            autoFocus
            onChange={(e) => setUrl(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                void addWebsite();
              }
            }}
          />
        </Field>
      </Dialog>
      <Dialog
        open={form === "text"}
        onOpenChange={(o) => !o && !busy && setForm(null)}
        title={t("workspace.textSnippet")}
        description={t("workspace.textSnippetBody")}
        footer={
          <Button variant="primary" disabled={(!title.trim() && !content.trim()) || busy} busy={busy} onClick={() => void addText()}>
            {t("workspace.add")}
          </Button>
        }
      >
        <div className="workspace-stack">
          <Field label={t("workspace.snippetTitle")}>
            <TextInput value={title} onChange={(e) => setTitle(e.target.value)} autoFocus />
          </Field>
          <Field label={t("workspace.snippetContent")}>
            <TextArea value={content} rows={6} onChange={(e) => setContent(e.target.value)} />
          </Field>
        </div>
      </Dialog>
    </div>
  );
}

export default KnowledgeBaseTab;
