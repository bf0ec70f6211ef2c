import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, Dialog, Field, TextInput } from "../../components";
import "../../i18n/chunkTexts/meetings";

// The title is saved with Enter or "Save changes"; Escape closes. Save is enabled only for a
// new, non-blank title while nothing is saving.
export function RenameDialog({
  open,
  onOpenChange,
  current,
  onSave,
}: {
  open: boolean;
  onOpenChange(open: boolean): void;
  current: string;
  onSave(title: string): Promise<void>;
}) {
  const { t } = useTranslation();
  const [text, setText] = useState(current);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (open) setText(current);
  }, [open, current]);
  const trimmed = text.trim();
  const canSave = trimmed !== "" && trimmed !== current && !saving;
  const save = async () => {
    if (!canSave) return;
    setSaving(true);
    try {
      await onSave(trimmed);
      onOpenChange(false);
    } catch {
      // the caller has said what went wrong; the dialog stays with the text
    } finally {
      setSaving(false);
    }
  };
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title={t("meetings.renameTitle")}
      size="sm"
      footer={
        <>
          <Button variant="ghost" onClick={() => onOpenChange(false)}>
            {t("meetings.cancel")}
          </Button>
          <Button variant="primary" disabled={!canSave} busy={saving} onClick={() => void save()}>
            {saving ? t("meetings.saving") : t("meetings.saveChanges")}
          </Button>
        </>
      }
    >
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <Field label={t("meetings.meetingTitleLabel")}>
          <TextInput value={text} onChange={(e) => setText(e.target.value)} autoFocus data-testid="rename-input" />
        </Field>
      </form>
    </Dialog>
  );
}
