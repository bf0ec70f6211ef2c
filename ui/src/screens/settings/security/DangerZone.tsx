import { useTranslation } from "react-i18next";
import "../../../i18n/chunkTexts/security";
import { Button } from "../../../components/Button";
import { Dialog } from "../../../components/Dialog";
import { RadioGroup } from "../../../components/RadioGroup";
import { Field } from "../../../components/Field";
import { Spinner } from "../../../components/Spinner";
import { CodeSlots } from "./CodeSlots";
import { plannedDeletionTitles } from "./ownership";
import { useAccountDeletion } from "./useAccountDeletion";
import "./security.css";

// The Profile tab's last block: deleting the account.
export function DangerZone() {
  const { t } = useTranslation();
  const flow = useAccountDeletion();
  const deletions = plannedDeletionTitles(flow.plan);

  const title = flow.step === "ownership" ? t("security.transferTitle") : flow.step === "reauth" ? t("security.reauthTitle") : t("security.deleteAccount");
  const description =
    flow.step === "ownership"
      ? t("security.transferBody")
      : flow.step === "reauth"
        ? t("security.reauthBody", { email: flow.email })
        : t("security.deleteConfirmBody") + (deletions.length ? ` ${t("security.deleteAlsoOrgs", { orgTitles: deletions.join(", ") })}` : "");

  const primary =
    flow.step === "ownership" ? (
      <Button variant="primary" disabled={!flow.target || flow.busy} onClick={flow.chooseTarget}>
        {t("security.continue")}
      </Button>
    ) : flow.step === "reauth" ? (
      <Button variant="danger" busy={flow.busy} disabled={flow.code.trim().length !== 6 || flow.busy} onClick={() => void flow.verify()}>
        {t("security.verifyCode")}
      </Button>
    ) : (
      <Button variant="danger" busy={flow.busy} disabled={flow.busy} onClick={() => void flow.requestCode()}>
        {t("security.delete")}
      </Button>
    );

  return (
    <section className="security-section security-danger" aria-labelledby="danger-zone">
      <h3 id="danger-zone" className="security-eyebrow">
        {t("security.dangerZone")}
      </h3>
      <div className="security-section-head">
        <div className="security-section-text">
          <span className="security-row-name">{t("security.deleteAccount")}</span>
          <p className="security-muted">{t("security.deleteAccountBody")}</p>
        </div>
        <Button variant="danger" onClick={() => void flow.begin()}>
          {t("security.delete")}
        </Button>
      </div>
      <Dialog
        open={flow.open}
        onOpenChange={(o) => !o && flow.close()}
        title={title}
        description={description}
        size="sm"
        footer={
          <>
            <Button onClick={flow.close} disabled={flow.busy && flow.step === "reauth"}>
              {t("security.cancel")}
            </Button>
            {primary}
          </>
        }
      >
        {flow.examining && <Spinner label={t("security.loadingMembers")} />}
        {flow.step === "ownership" && flow.head && (
          <div className="security-stack">
            {flow.membersFailed ? (
              <p className="security-error" role="alert">
                {t("security.membersFailed")}{" "}
                <Button size="sm" onClick={flow.retryMembers}>
                  {t("security.retry")}
                </Button>
              </p>
            ) : flow.decision?.kind !== "choose" ? (
              <Spinner label={t("security.loadingMembers")} />
            ) : flow.decision.candidates.length === 0 ? (
              <p className="security-muted">{t("security.noOtherMembers")}</p>
            ) : (
              <Field label={t("security.newOwnerFor", { orgTitle: flow.head.orgTitle })}>
                <RadioGroup
                  value={flow.target ?? ""}
                  onValueChange={flow.setTarget}
                  options={flow.decision.candidates.map((m) => ({ value: m.personId, label: m.name || m.emailId, hint: m.name ? m.emailId : undefined }))}
                />
              </Field>
            )}
          </div>
        )}
        {flow.step === "reauth" && (
          <div className="security-stack">
            <CodeSlots value={flow.code} onChange={flow.setCode} onSubmit={() => void flow.verify()} label={t("security.verificationCode")} invalid={!!flow.error} disabled={flow.busy} autoFocus />
            {flow.error && (
              <p className="security-error" role="alert">
                {flow.error}
              </p>
            )}
            <Button variant="ghost" size="sm" disabled={flow.busy} onClick={() => void flow.requestCode()}>
              {t("security.resendCode")}
            </Button>
          </div>
        )}
      </Dialog>
    </section>
  );
}

export default DangerZone;
