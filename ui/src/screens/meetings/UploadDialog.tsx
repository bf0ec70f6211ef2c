import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { FileAudio } from "lucide-react";
import { keys } from "../../api/keys";
import { API_ORIGIN } from "../../api/origin";
import { invalidateKey } from "../../api/query";
import { apiTokens } from "../../api/token";
import { Button, Dialog, Field, Select, TextInput } from "../../components";
import { BATCH_LANGUAGES, PROVIDER_LABELS, PROVIDERS, type Provider } from "../../features/recording/providers";
import { addBreadcrumb } from "../../lib/reporting/reporter";
import { captureError } from "../../lib/reporting";
import { shell } from "../../shell";
import { languageLabel } from "./languages";
import { meetingPath } from "./list";
import { runUpload, type UploadResult } from "./uploadFlow";
import { ACCESS_TOAST_MS, acceptedFile, baseName, batchLanguageFor, formatBytes, isAccessFailure, MAX_UPLOAD_BYTES, titleFromFile, UPLOAD_EXTENSIONS, UPLOAD_SETTLE_MS, uploadTitle } from "./uploadRules";
import { useMeetingContext } from "./useMeetingContext";
import "../../i18n/chunkTexts/meetings";
import { wait } from "../../lib/wait";

type Status = { kind: "idle" } | { kind: "uploading" } | { kind: "success"; result: UploadResult } | { kind: "error"; message: string };

export function UploadDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const queries = useQueryClient();
  const { scope } = useMeetingContext();
  const [path, setPath] = useState<string | null>(null);
  const [title, setTitle] = useState("");
  const [provider, setProvider] = useState<Provider>("deepgram");
  const [language, setLanguage] = useState("en");
  const [status, setStatus] = useState<Status>({ kind: "idle" });
  const [noScope, setNoScope] = useState(false);
  const running = useRef<AbortController | null>(null);

  const reset = () => {
    running.current?.abort();
    running.current = null;
    setPath(null);
    setTitle("");
    setProvider("deepgram");
    setLanguage("en");
    setStatus({ kind: "idle" });
    setNoScope(false);
  };
  useEffect(() => {
    if (!open) reset();
  }, [open]);
  useEffect(() => () => running.current?.abort(), []);

  const browse = async () => {
    if (status.kind === "uploading") return;
    const picked = await shell().facilities.openDialog({
      title: t("meetings.chooseRecording"),
      multiple: false,
      filters: [{ name: t("meetings.recordingsFilter"), extensions: [...UPLOAD_EXTENSIONS] }],
    });
    const chosen = picked?.[0];
    if (!chosen || !acceptedFile(chosen) || running.current) return;
    setPath(chosen);
    if (title.trim() === "") setTitle(uploadTitle(titleFromFile(baseName(chosen))) ?? "");
  };

  const submit = async () => {
    if (!path || status.kind === "uploading") return;
    if (!scope.ready) {
      setNoScope(true);
      return;
    }
    setNoScope(false);
    const controller = new AbortController();
    running.current = controller;
    setStatus({ kind: "uploading" });
    try {
      const result = await runUpload({
        facilities: shell().facilities,
        origin: API_ORIGIN,
        token: apiTokens.getApiToken(),
        orgName: scope.orgName,
        projectName: scope.projectName,
        provider,
        language,
        path,
        fileName: baseName(path),
        title: uploadTitle(title),
        signal: controller.signal,
        breadcrumb: (m) => addBreadcrumb("api", m, "error"),
      });
      // The cloud needs a moment before the new meeting reads whole.
      await wait(UPLOAD_SETTLE_MS, controller.signal);
      running.current = null;
      setStatus({ kind: "success", result });
      toast.success(t("meetings.uploaded"));
      onOpenChange(false);
      navigate(meetingPath(result.meetingId));
      void invalidateKey(queries, keys.meetings.all(), { refetchType: "all" });
    } catch (error) {
      if (controller.signal.aborted) return;
      running.current = null;
      captureError(error, { source: "meetings.upload" });
      const message = error instanceof Error && error.message ? error.message : "";
      if (isAccessFailure(message)) toast.error(t("meetings.accessDenied"), { duration: ACCESS_TOAST_MS });
      setStatus({ kind: "error", message: message || t("meetings.uploadFailed") });
    }
  };

  const uploading = status.kind === "uploading";
  const languages = BATCH_LANGUAGES[provider].map((code) => ({ value: code, label: languageLabel(t, code, i18n.language) }));
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("meetings.uploadTitle")}
      description={t("meetings.uploadDescription")}
      footer={
        status.kind === "error" ? (
          <Button variant="primary" onClick={() => setStatus({ kind: "idle" })}>
            {t("meetings.tryAgain")}
          </Button>
        ) : (
          <>
            <Button variant="ghost" onClick={() => onOpenChange(false)}>
              {t("meetings.cancel")}
            </Button>
            <Button variant="primary" disabled={!path || uploading} busy={uploading} onClick={() => void submit()}>
              {uploading ? t("meetings.uploading") : t("meetings.upload")}
            </Button>
          </>
        )
      }
    >
      <div className="meeting-form" data-upload-status={status.kind}>
        {status.kind === "success" ? (
          <p>{t("meetings.uploadedBody", { count: status.result.utteranceCount, duration: status.result.durationSeconds.toFixed(1) })}</p>
        ) : status.kind === "error" ? (
          <p role="alert">{status.message}</p>
        ) : (
          <>
            <div className="meeting-toolbar">
              <Button icon={<FileAudio />} onClick={() => void browse()} disabled={uploading}>
                {t("meetings.browse")}
              </Button>
              <span className="meeting-muted meeting-file-name" data-testid="upload-file" title={path ? baseName(path) : undefined}>
                {path ? baseName(path) : t("meetings.noFile")}
              </span>
            </div>
            <p className="meeting-muted">{t("meetings.maxSize", { size: formatBytes(MAX_UPLOAD_BYTES) })}</p>
            <Field label={t("meetings.titleLabel")}>
              <TextInput value={title} onChange={(e) => setTitle(e.target.value)} disabled={uploading} />
            </Field>
            <Field label={t("meetings.providerLabel")}>
              <Select
                value={provider}
                disabled={uploading}
                onValueChange={(v) => {
                  const p = v as Provider;
                  setProvider(p);
                  setLanguage((l) => batchLanguageFor(p, l));
                }}
                options={PROVIDERS.map((p) => ({ value: p, label: PROVIDER_LABELS[p] }))}
              />
            </Field>
            <Field label={t("meetings.languageLabel")}>
              <Select value={language} disabled={uploading} onValueChange={setLanguage} options={languages} />
            </Field>
            {noScope && <p role="alert">{t("meetings.noScope")}</p>}
          </>
        )}
      </div>
    </Dialog>
  );
}
