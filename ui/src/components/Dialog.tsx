import { Dialog as RadixDialog } from "radix-ui";
import { X } from "lucide-react";
import type { ReactElement, ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { IconButton } from "./IconButton";
import "./Dialog.css";

export interface DialogProps {
  open?: boolean;
  onOpenChange?(open: boolean): void;
  // An element that opens it (a Button); focus goes back to it when the dialog closes.
  trigger?: ReactElement;
  title: ReactNode;
  description?: ReactNode;
  // The actions, laid out at the end of the dialog's foot.
  footer?: ReactNode;
  size?: "sm" | "md" | "lg";
  children?: ReactNode;
}

// A modal dialog: focus stays inside while it is open, Escape and the close button close it, and
// focus returns to what had it before.
export function Dialog({ open, onOpenChange, trigger, title, description, footer, size = "md", children }: DialogProps) {
  const { t } = useTranslation();
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      {trigger && <RadixDialog.Trigger asChild>{trigger}</RadixDialog.Trigger>}
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="kit-dialog-overlay" />
        <RadixDialog.Content className={`kit-dialog kit-dialog-${size}`} {...(description ? {} : { "aria-describedby": undefined })}>
          <RadixDialog.Title className="kit-dialog-title">{title}</RadixDialog.Title>
          {description && <RadixDialog.Description className="kit-dialog-description">{description}</RadixDialog.Description>}
          {children != null && <div className="kit-dialog-body">{children}</div>}
          {footer && <footer className="kit-dialog-footer">{footer}</footer>}
          {/* Last in the focus order though drawn in the corner: opening puts the focus on the
              first field or action, not on "Close". */}
          <RadixDialog.Close asChild>
            <IconButton className="kit-dialog-close" label={t("kit.close")} icon={<X />} size="sm" />
          </RadixDialog.Close>
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

// Closes the dialog it is in when pressed; for a footer's "Cancel".
export const DialogClose = RadixDialog.Close;
