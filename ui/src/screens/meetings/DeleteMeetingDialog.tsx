import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { keys } from "../../api/keys";
import { deleteMeetings } from "../../api/meetings";
import { invalidateKey } from "../../api/query";
import { requireScope } from "../../api/scope";
import { reportAndToast } from "../../api/toast";
import { serverErrorText } from "../../api/error";
import { ConfirmDialog } from "../../components";
import { useMeetingContext } from "./useMeetingContext";
import "../../i18n/chunkTexts/meetings";

export function DeleteMeetingDialog({
  meeting,
  onOpenChange,
  onDeleted,
}: {
  meeting: { id: string; title: string } | null;
  onOpenChange(open: boolean): void;
  onDeleted?(): void;
}) {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const { scope } = useMeetingContext();
  const confirm = async () => {
    if (!meeting) return;
    try {
      await deleteMeetings(requireScope(scope), [meeting.id]);
    } catch (error) {
      // The screen's own words always, and the server's as well when it sent any.
      reportAndToast(error, { source: "meetings.delete", toastMessage: t("meetings.deleteFailed") });
      if (serverErrorText(error)) toast.error(t("meetings.deleteFailed"));
      throw error;
    }
    await invalidateKey(queries, keys.meetings.all());
    toast.success(t("meetings.deleted"));
    onDeleted?.();
  };
  return (
    <ConfirmDialog
      open={meeting !== null}
      onOpenChange={onOpenChange}
      title={t("meetings.deleteTitle")}
      description={t("meetings.deleteBody", { title: meeting?.title || t("meetings.untitled") })}
      confirmLabel={t("meetings.deleteConfirm")}
      cancelLabel={t("meetings.cancel")}
      tone="danger"
      onConfirm={confirm}
    />
  );
}
