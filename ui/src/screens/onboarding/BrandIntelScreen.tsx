import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useMe } from "../../api/account";
import { useGatedQueries } from "../../api/gatedQuery";
import { keys } from "../../api/keys";
import { attributeValue, BRAND_ATTRIBUTES, brandAttributeQuery, saveBrandAttributes, type BrandAttributeName } from "../../api/onboarding";
import { invalidateKey } from "../../api/query";
import { useScope } from "../../api/scope";
import { Button } from "../../components/Button";
import { Dialog } from "../../components/Dialog";
import { Field } from "../../components/Field";
import { Skeleton } from "../../components/Skeleton";
import { TextArea } from "../../components/TextArea";
import type { TextKey } from "../../i18n";
import { captureError } from "../../lib/reporting";
import { blankValues, changedAttributes, orgFacts, speechLine, type AttributeValues } from "./brandIntel";
import { useCompleteOnboarding } from "./useCompleteOnboarding";
import "./onboarding.css";
import "../../i18n/chunkTexts/setup";

const LABELS: Record<BrandAttributeName, TextKey> = {
  audience: "setup.brandIntel.audience",
  missions: "setup.brandIntel.missions",
  products: "setup.brandIntel.products",
  competitors: "setup.brandIntel.competitors",
};

function EditDialog({ open, opened, onClose }: { open: boolean; opened: AttributeValues; onClose(): void }) {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const { orgName, projectName } = useScope();
  const [edited, setEdited] = useState<AttributeValues>(opened);
  const [saving, setSaving] = useState(false);
  const [failed, setFailed] = useState(false);
  const save = async () => {
    const changed = changedAttributes(opened, edited);
    if (changed.length === 0) return onClose();
    setSaving(true);
    setFailed(false);
    try {
      await saveBrandAttributes(orgName, projectName, changed);
      void invalidateKey(queries, keys.brandAttribute());
      onClose();
    } catch (error) {
      setFailed(true);
      captureError(error, { source: "brand-batch-update-attributes" }, { message: "brand attributes save failed" });
    } finally {
      setSaving(false);
    }
  };
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title={t("setup.brandIntel.editTitle")}
      description={t("setup.brandIntel.editText")}
      size="lg"
      footer={
        <>
          <Button onClick={onClose} disabled={saving}>
            {t("setup.brandIntel.cancel")}
          </Button>
          <Button variant="primary" busy={saving} onClick={() => void save()}>
            {saving ? t("setup.brandIntel.saving") : t("setup.brandIntel.save")}
          </Button>
        </>
      }
    >
      <div className="brand-edit-fields">
        {BRAND_ATTRIBUTES.map((name) => (
          <Field key={name} label={t(LABELS[name])}>
            <TextArea rows={3} value={edited[name]} onChange={(e) => setEdited((v) => ({ ...v, [name]: e.target.value }))} />
          </Field>
        ))}
        <div role="alert" className="kit-field-error">
          {failed && <span>{t("setup.brandIntel.saveFailed")}</span>}
        </div>
      </div>
    </Dialog>
  );
}

export default function BrandIntelScreen() {
  const { t } = useTranslation();
  const me = useMe();
  const { orgName, projectName } = useScope();
  const attributes = useGatedQueries(
    BRAND_ATTRIBUTES.map((name) => brandAttributeQuery(orgName, projectName, name)),
    orgName !== "" && projectName !== "",
  );
  const values = blankValues();
  BRAND_ATTRIBUTES.forEach((name, i) => (values[name] = attributeValue(attributes[i]!.data)));
  const org = orgFacts(me.data?.config?.lastOrg);
  const line = speechLine(values, org);
  const looking = line.key === "setup.brandIntel.looking";
  const speech =
    line.key === "setup.brandIntel.looking"
      ? t(line.key, { url: line.url ?? t("setup.brandIntel.yourSite") })
      : t(line.key, { name: line.name ?? t("setup.brandIntel.yourCompany") });
  // The dialog opens with the values of that moment and keeps them while open.
  const [editing, setEditing] = useState<AttributeValues | null>(null);
  const { complete, busy, failed } = useCompleteOnboarding();

  return (
    <section className="onboarding-page" data-screen="setup.brandIntel">
      <header>
        <p className="onboarding-kicker">{t("setup.brandIntel.step")}</p>
        <h1 className="onboarding-title">{t("setup.brandIntel.title")}</h1>
        <p className="onboarding-subtitle">{t("setup.brandIntel.subtitle")}</p>
      </header>
      <p className="onboarding-speech" aria-live="polite">
        <span className="onboarding-mascot" aria-hidden="true" data-pulsing={looking || undefined} />
        <span className="onboarding-bubble" data-speech>
          {speech}
        </span>
      </p>
      <article className="onboarding-card" aria-labelledby="brand-org-title">
        <div className="brand-org">
          <h2 className="onboarding-card-title" id="brand-org-title">
            {org.title || t("setup.brandIntel.yourOrg")}
          </h2>
          {org.site && <span className="brand-org-site">{org.site}</span>}
        </div>
        <dl className="brand-facts">
          {BRAND_ATTRIBUTES.map((name) => (
            <div key={name} data-attribute={name}>
              <dt>{t(LABELS[name])}</dt>
              <dd>
                {values[name].trim() ? (
                  values[name]
                ) : (
                  <>
                    <Skeleton lines={2} />
                    <span className="sr-only">{t("setup.brandIntel.pending")}</span>
                  </>
                )}
              </dd>
            </div>
          ))}
        </dl>
        <div className="onboarding-actions">
          <Button onClick={() => setEditing({ ...values })}>{t("setup.brandIntel.edit")}</Button>
        </div>
      </article>
      <div className="onboarding-actions">
        <div role="alert" className="kit-field-error">
          {failed && <span>{t("setup.brandIntel.saveFailed")}</span>}
        </div>
        <Button variant="primary" size="lg" busy={busy} onClick={() => void complete()}>
          {t("setup.brandIntel.start")}
        </Button>
      </div>
      {editing && <EditDialog open opened={editing} onClose={() => setEditing(null)} />}
    </section>
  );
}
