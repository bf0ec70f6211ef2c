import { Dialog as RadixDialog } from "radix-ui";
import { X } from "lucide-react";
import type { ReactElement, ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { IconButton } from "./IconButton";
import "./Dialog.css";
import "./Drawer.css";

export interface DrawerProps {
  open?: boolean;
  onOpenChange?(open: boolean): void;
  trigger?: ReactElement;
  title: ReactNode;
  description?: ReactNode;
  // Stays at the sheet's foot while the body scrolls: the form's "Cancel" and "Create".
  footer?: ReactNode;
  side?: "right" | "left";
  size?: "sm" | "md" | "lg";
  children?: ReactNode;
}

// A side sheet for the create and edit forms: modal like a Dialog (focus held, Escape closes,
// focus returns), with a body that scrolls between a fixed head and foot.
export function Drawer({ open, onOpenChange, trigger, title, description, footer, side = "right", size = "md", children }: DrawerProps) {
  const { t } = useTranslation();
  return (
    <RadixDialog.Root open={open} onOpenChange={onOpenChange}>
      {trigger && <RadixDialog.Trigger asChild>{trigger}</RadixDialog.Trigger>}
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="kit-dialog-overlay kit-drawer-overlay" />
        <RadixDialog.Content className={`kit-drawer kit-drawer-${side} kit-drawer-${size}`} {...(description ? {} : { "aria-describedby": undefined })}>
          <header className="kit-drawer-header">
            <div className="kit-drawer-heading">
              <RadixDialog.Title className="kit-dialog-title">{title}</RadixDialog.Title>
              {description && <RadixDialog.Description className="kit-dialog-description">{description}</RadixDialog.Description>}
            </div>
          </header>
          <div className="kit-drawer-body">{children}</div>
          {footer && <footer className="kit-drawer-footer">{footer}</footer>}
          {/* Last in the focus order, as in Dialog: the first field gets the focus. */}
          <RadixDialog.Close asChild>
            <IconButton className="kit-dialog-close" label={t("kit.close")} icon={<X />} size="sm" />
          </RadixDialog.Close>
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
