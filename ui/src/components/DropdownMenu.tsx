import { DropdownMenu as RadixMenu } from "radix-ui";
import type { ReactElement, ReactNode } from "react";
import { Check } from "lucide-react";
import "./Menu.css";

export type MenuEntry =
  // `current`: the one of a choice in use (an organization, a project), checked and named so.
  | { label: string; onSelect(): void; icon?: ReactNode; shortcut?: string; danger?: boolean; disabled?: boolean; current?: boolean }
  | { separator: true }
  | { heading: string };

export interface DropdownMenuProps {
  // The element that opens it, usually an IconButton ("More actions") or a Button.
  trigger: ReactElement;
  items: MenuEntry[];
  align?: "start" | "center" | "end";
  side?: "top" | "right" | "bottom" | "left";
}

// Opens on the trigger's press or Enter/Space/ArrowDown; the arrow keys move through the items,
// typing a letter jumps to an item, Escape closes it and gives the focus back to the trigger.
// Not modal: the page behind stays readable and a click outside both closes the menu and lands.
export function DropdownMenu({ trigger, items, align = "end", side = "bottom" }: DropdownMenuProps) {
  return (
    <RadixMenu.Root modal={false}>
      <RadixMenu.Trigger asChild>{trigger}</RadixMenu.Trigger>
      <RadixMenu.Portal>
        <RadixMenu.Content className="kit-menu" align={align} side={side} sideOffset={4} collisionPadding={8}>
          {items.map((item, i) =>
            "separator" in item ? (
              <RadixMenu.Separator key={i} className="kit-menu-separator" />
            ) : "heading" in item ? (
              <RadixMenu.Label key={i} className="kit-menu-label">
                {item.heading}
              </RadixMenu.Label>
            ) : (
              <RadixMenu.Item
                key={i}
                className={item.danger ? "kit-menu-item kit-menu-item-danger" : "kit-menu-item"}
                disabled={item.disabled}
                onSelect={item.onSelect}
                aria-current={item.current || undefined}
              >
                {item.icon && <span className="kit-menu-icon" aria-hidden="true">{item.icon}</span>}
                {item.label}
                {item.shortcut && <span className="kit-menu-shortcut">{item.shortcut}</span>}
                {item.current && (
                  <span className="kit-menu-current" aria-hidden="true">
                    <Check />
                  </span>
                )}
              </RadixMenu.Item>
            ),
          )}
        </RadixMenu.Content>
      </RadixMenu.Portal>
    </RadixMenu.Root>
  );
}
