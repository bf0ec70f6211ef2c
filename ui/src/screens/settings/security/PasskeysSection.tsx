import { useQueryClient } from "@tanstack/react-query";
import { KeyRound, Laptop, Monitor, Smartphone, Trash2, Usb } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { keys } from "../../../api/keys";
import { invalidateKey } from "../../../api/query";
import { completePasskeyRegistration, removePasskey, startPasskeyRegistration, usePasskeys, type Passkey } from "../../../api/security";
import { reportAndToast, reportFailure } from "../../../api/toast";
import { Button } from "../../../components/Button";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { Dialog } from "../../../components/Dialog";
import { Field } from "../../../components/Field";
import { IconButton } from "../../../components/IconButton";
import { Skeleton } from "../../../components/Skeleton";
import { TextInput } from "../../../components/TextInput";
import { passkeysSupported, registerPasskey } from "./credential";
import { deviceOf, lastUsedDate, type PasskeyDevice } from "./rows";
import { Section } from "./Section";

const ICONS: Record<PasskeyDevice, typeof KeyRound> = { ios: Smartphone, android: Smartphone, mac: Laptop, windows: Monitor, "security-key": Usb, other: KeyRound };

export function PasskeysSection({ supported = passkeysSupported }: { supported?: () => boolean }) {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const passkeys = usePasskeys();
  const [naming, setNaming] = useState(false);
  const [name, setName] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [registering, setRegistering] = useState(false);
  const running = useRef(false);
  const [pendingDelete, setPendingDelete] = useState<Passkey | null>(null);

  const label = (p: Passkey) => p.name?.trim() || t(`security.device.${deviceOf(p)}`);

  const open = () => {
    setName("");
    setError(null);
    setNaming(true);
  };

  const register = async () => {
    const trimmed = name.trim();
    if (!trimmed || running.current) return;
    if (!supported()) {
      setError(t("security.passkeysUnsupported"));
      return;
    }
    running.current = true;
    setRegistering(true);
    setError(null);
    try {
      await registerPasskey(trimmed, {
        start: startPasskeyRegistration,
        create: (options) => navigator.credentials.create(options),
        complete: completePasskeyRegistration,
      });
      setNaming(false);
      void invalidateKey(queries, keys.passkeys());
    } catch (e) {
      setError(reportFailure(e, { source: "use-passkeys", toastMessage: t("security.passkeyFailed"), context: { message: "[use-passkeys] registration ceremony failed" } }));
    } finally {
      running.current = false;
      setRegistering(false);
    }
  };

  const remove = async () => {
    if (!pendingDelete) return;
    try {
      await removePasskey(String(pendingDelete.id));
      setPendingDelete(null);
      await invalidateKey(queries, keys.passkeys());
    } catch (e) {
      reportAndToast(e, { source: "passkeys-delete", toastMessage: t("security.deletePasskeyFailed") });
      throw e;
    }
  };

  return (
    <Section
      id="security-passkeys"
      title={t("security.passkeysTitle")}
      description={t("security.passkeysBody")}
      actions={
        <Button onClick={open} icon={<KeyRound />}>
          {t("security.addPasskey")}
        </Button>
      }
    >
      {passkeys.isPending && <Skeleton lines={2} />}
      {passkeys.isError && (
        <p className="security-error" role="alert">
          {t("security.passkeysLoadFailed")}
        </p>
      )}
      {passkeys.isSuccess && passkeys.data.length === 0 && <p className="security-muted">{t("security.passkeysEmpty")}</p>}
      {passkeys.isSuccess && passkeys.data.length > 0 && (
        <ul className="security-list" aria-label={t("security.passkeysTitle")}>
          {passkeys.data.map((p) => {
            const Icon = ICONS[deviceOf(p)];
            const used = lastUsedDate(p);
            return (
              <li key={String(p.id)} className="security-row">
                <Icon className="security-row-icon" aria-hidden="true" />
                <div className="security-row-text">
                  <span className="security-row-name">{label(p)}</span>
                  <span className="security-muted">{used ? t("security.lastUsed", { date: used }) : t("security.neverUsed")}</span>
                </div>
                <IconButton label={t("security.deletePasskeyLabel", { name: label(p) })} icon={<Trash2 />} onClick={() => setPendingDelete(p)} />
              </li>
            );
          })}
        </ul>
      )}
      <Dialog
        open={naming}
        onOpenChange={(o) => !registering && setNaming(o)}
        title={t("security.nameTitle")}
        description={t("security.nameBody")}
        size="sm"
        footer={
          <Button variant="primary" busy={registering} disabled={!name.trim() || registering} onClick={() => void register()}>
            {t("security.continue")}
          </Button>
        }
      >
        <form
          className="security-stack"
          onSubmit={(e) => {
            e.preventDefault();
            void register();
          }}
        >
          <Field label={t("security.passkeyName")} error={error ?? undefined}>
            <TextInput value={name} placeholder={t("security.passkeyNamePlaceholder")} onChange={(e) => setName(e.target.value)} disabled={registering} autoFocus />
          </Field>
        </form>
      </Dialog>
      <ConfirmDialog
        open={pendingDelete !== null}
        onOpenChange={(o) => !o && setPendingDelete(null)}
        title={t("security.deletePasskeyTitle")}
        description={t("security.deletePasskeyBody")}
        confirmLabel={t("security.delete")}
        tone="danger"
        onConfirm={remove}
      />
    </Section>
  );
}
