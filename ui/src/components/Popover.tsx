import { Popover as RadixPopover } from "radix-ui";
import type { ReactElement, ReactNode } from "react";
import "./Menu.css";

export interface PopoverProps {
  trigger: ReactElement;
  children: ReactNode;
  open?: boolean;
  onOpenChange?(open: boolean): void;
  side?: "top" | "right" | "bottom" | "left";
  align?: "start" | "center" | "end";
  // Names the popover for a screen reader when its content has no heading.
  label?: string;
}

// Non-modal: focus moves into it when it opens and back to the trigger when Escape or a click
// outside closes it.
export function Popover({ trigger, children, open, onOpenChange, side = "bottom", align = "center", label }: PopoverProps) {
  return (
    <RadixPopover.Root open={open} onOpenChange={onOpenChange}>
      <RadixPopover.Trigger asChild>{trigger}</RadixPopover.Trigger>
      <RadixPopover.Portal>
        <RadixPopover.Content className="kit-popover" side={side} align={align} sideOffset={6} collisionPadding={8} aria-label={label}>
          {children}
        </RadixPopover.Content>
      </RadixPopover.Portal>
    </RadixPopover.Root>
  );
}

// Closes the popover it is in when pressed.
export const PopoverClose = RadixPopover.Close;
