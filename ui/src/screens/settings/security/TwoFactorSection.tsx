import { useQueryClient } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { keys } from "../../../api/keys";
import { invalidateKey } from "../../../api/query";
import { confirmTotp, removeEnrollment, startTotpEnrollment, useMfaEnrollments, type TotpEnrollment } from "../../../api/security";
import { reportAndToast, reportFailure } from "../../../api/toast";
import { Badge } from "../../../components/Badge";
import { Button } from "../../../components/Button";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { Dialog } from "../../../components/Dialog";
import { QrCode } from "../../../components/QrCode";
import { Skeleton } from "../../../components/Skeleton";
import { CodeSlots } from "./CodeSlots";
import { verifiedEnrollment } from "./rows";
import { Section } from "./Section";

type Step = "qr" | "confirm" | "recovery";

// Copying says "Copied"; a clipboard that refuses is ignored.
export async function copyText(text: string, copied: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    toast.success(copied);
  } catch {
    // nothing to tell: the text is on screen to copy by hand
  }
}

export function TwoFactorSection() {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const enrollments = useMfaEnrollments();
  const verified = verifiedEnrollment(enrollments.data);
  // The enrolment answer lives here only, and goes when the dialog closes.
  const [enrollment, setEnrollment] = useState<TotpEnrollment | null>(null);
  const [step, setStep] = useState<Step>("qr");
  const [code, setCode] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const confirmRunning = useRef(false);
  const [disableOpen, setDisableOpen] = useState(false);

  const close = () => {
    setEnrollment(null);
    setCode("");
    setError(null);
    setStep("qr");
  };

  const start = async () => {
    if (starting) return;
    setStarting(true);
    try {
      const answer = await startTotpEnrollment();
      setCode("");
      setError(null);
      setStep("qr");
      setEnrollment(answer);
    } catch (e) {
      reportAndToast(e, { source: "mfa-start-enroll", toastMessage: t("security.mfaStartFailed") });
    } finally {
      setStarting(false);
    }
  };

  const confirm = async () => {
    if (code.trim().length !== 6 || confirmRunning.current) return;
    confirmRunning.current = true;
    setConfirming(true);
    try {
      await confirmTotp(code.trim());
      setError(null);
      setStep("recovery");
      void invalidateKey(queries, keys.mfaEnrollments());
    } catch (e) {
      setError(reportFailure(e, { source: "use-mfa", toastMessage: t("security.codeFailed"), context: { message: "[use-mfa] confirm totp code failed" } }));
    } finally {
      confirmRunning.current = false;
      setConfirming(false);
    }
  };

  const disable = async () => {
    if (!verified) return;
    try {
      await removeEnrollment(String(verified.id));
      await invalidateKey(queries, keys.mfaEnrollments());
    } catch (e) {
      reportAndToast(e, { source: "mfa-disable", toastMessage: t("security.disableFailed") });
      throw e;
    }
  };

  const badge = enrollments.isSuccess ? <Badge tone={verified ? "success" : "neutral"}>{verified ? t("security.enabled") : t("security.disabled")}</Badge> : null;
  const action = !enrollments.isSuccess ? null : verified ? (
    <Button variant="secondary" onClick={() => setDisableOpen(true)}>
      {t("security.disable")}
    </Button>
  ) : (
    <Button variant="primary" busy={starting} onClick={() => void start()}>
      {t("security.enable")}
    </Button>
  );

  return (
    <Section id="security-mfa" title={t("security.mfaTitle")} description={t("security.mfaBody")} badge={badge} actions={action}>
      {enrollments.isPending && <Skeleton width="12rem" />}
      {enrollments.isError && (
        <p className="security-error" role="alert">
          {t("security.mfaLoadFailed")}
        </p>
      )}
      <Dialog
        open={enrollment !== null}
        // While the code is being confirmed the dialog stays: closing then would turn the factor on
        // with its recovery code never shown.
        onOpenChange={(open) => !open && !confirmRunning.current && close()}
        title={t(step === "qr" ? "security.qrTitle" : step === "confirm" ? "security.confirmTitle" : "security.recoveryTitle")}
        description={t(step === "qr" ? "security.qrBody" : step === "confirm" ? "security.confirmBody" : "security.recoveryBody")}
        footer={
          step === "qr" ? (
            <Button variant="primary" onClick={() => (setError(null), setStep("confirm"))}>
              {t("security.continue")}
            </Button>
          ) : step === "confirm" ? (
            <Button variant="primary" busy={confirming} disabled={code.trim().length !== 6 || confirming} onClick={() => void confirm()}>
              {t("security.continue")}
            </Button>
          ) : (
            <Button variant="primary" onClick={close}>
              {t("security.done")}
            </Button>
          )
        }
      >
        {enrollment && step === "qr" && (
          <div className="security-qr-step">
            <QrCode value={enrollment.barcodeUri} label={t("security.qrLabel")} />
            <div className="security-secret">
              <span className="security-muted">{t("security.setupKey")}</span>
              <code className="security-secret-text" data-testid="setup-key">
                {enrollment.secret}
              </code>
              <Button size="sm" onClick={() => void copyText(enrollment.secret, t("security.copied"))}>
                {t("security.copySetupKey")}
              </Button>
            </div>
          </div>
        )}
        {enrollment && step === "confirm" && (
          <div className="security-stack">
            <CodeSlots value={code} onChange={setCode} onSubmit={() => void confirm()} label={t("security.verificationCode")} invalid={!!error} disabled={confirming} autoFocus />
            {error && (
              <p className="security-error" role="alert">
                {error}
              </p>
            )}
          </div>
        )}
        {enrollment && step === "recovery" && (
          <div className="security-secret">
            <span className="security-muted">{t("security.recoveryCode")}</span>
            <code className="security-secret-text" data-testid="recovery-code">
              {enrollment.recoveryCode}
            </code>
            <Button size="sm" onClick={() => void copyText(enrollment.recoveryCode, t("security.copied"))}>
              {t("security.copyRecoveryCode")}
            </Button>
          </div>
        )}
      </Dialog>
      <ConfirmDialog
        open={disableOpen}
        onOpenChange={setDisableOpen}
        title={t("security.disableTitle")}
        description={t("security.disableBody")}
        confirmLabel={t("security.disable")}
        tone="danger"
        onConfirm={disable}
      />
    </Section>
  );
}
