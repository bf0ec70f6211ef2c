import { AlertDialog } from "radix-ui";
import { useRef, useState, type ReactElement, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "./Button";
import "./Dialog.css";

export interface ConfirmDialogProps {
  open?: boolean;
  onOpenChange?(open: boolean): void;
  trigger?: ReactElement;
  title: ReactNode;
  description?: ReactNode;
  confirmLabel: string;
  cancelLabel?: string;
  // "danger" for what cannot be undone (delete, discard).
  tone?: "primary" | "danger";
  // May return a promise: the dialog stays open and busy until it settles, closes when it
  // resolves and stays open when it rejects (the caller shows why).
  onConfirm(): void | Promise<unknown>;
  // The confirm button held off until the dialog's own field is right (a typed name).
  confirmDisabled?: boolean;
  children?: ReactNode;
}

export function ConfirmDialog({ open: openProp, onOpenChange, trigger, title, description, confirmLabel, cancelLabel, tone = "primary", onConfirm, confirmDisabled = false, children }: ConfirmDialogProps) {
  const { t } = useTranslation();
  const [openOwn, setOpenOwn] = useState(false);
  const open = openProp ?? openOwn;
  const [busy, setBusy] = useState(false);
  // Set synchronously, so that a second press in the same frame (before React has re-rendered
  // the button as busy) does not run the action again.
  const running = useRef(false);

  const setOpen = (next: boolean) => {
    if (!next && running.current) return;
    if (openProp === undefined) setOpenOwn(next);
    onOpenChange?.(next);
  };

  const confirm = async () => {
    if (running.current || confirmDisabled) return;
    running.current = true;
    setBusy(true);
    try {
      await onConfirm();
      running.current = false;
      setOpen(false);
    } catch {
      // The caller reports the failure; the dialog stays so the user can try again or cancel.
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <AlertDialog.Root open={open} onOpenChange={setOpen}>
      {trigger && <AlertDialog.Trigger asChild>{trigger}</AlertDialog.Trigger>}
      <AlertDialog.Portal>
        <AlertDialog.Overlay className="kit-dialog-overlay" />
        <AlertDialog.Content className="kit-dialog kit-dialog-sm" {...(description ? {} : { "aria-describedby": undefined })}>
          <AlertDialog.Title className="kit-dialog-title">{title}</AlertDialog.Title>
          {description && <AlertDialog.Description className="kit-dialog-description">{description}</AlertDialog.Description>}
          {children != null && <div className="kit-dialog-body">{children}</div>}
          <footer className="kit-dialog-footer">
            <AlertDialog.Cancel asChild>
              <Button variant="secondary" disabled={busy}>
                {cancelLabel ?? t("kit.cancel")}
              </Button>
            </AlertDialog.Cancel>
            {/* Not an AlertDialog.Action: that would close the dialog before the action is done. */}
            <Button variant={tone === "danger" ? "danger" : "primary"} busy={busy} disabled={confirmDisabled} onClick={() => void confirm()}>
              {confirmLabel}
            </Button>
          </footer>
        </AlertDialog.Content>
      </AlertDialog.Portal>
    </AlertDialog.Root>
  );
}
