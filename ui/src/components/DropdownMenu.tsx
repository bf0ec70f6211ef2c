import { DropdownMenu as RadixMenu } from "radix-ui";
import { useId, type ReactElement, type ReactNode } from "react";
import { Check } from "lucide-react";
import "./Menu.css";

export type MenuEntry =
  // `current`: the one of a choice in use (an organization, a project), checked and named so.
  // `description`: a line under the label; `disabledReason`: why the item cannot be chosen, shown
  // under it while it is disabled. Both describe the item; its name stays the label.
  | ItemEntry
  | { separator: true }
  | { heading: string };

export interface ItemEntry {
  label: string;
  onSelect(): void;
  icon?: ReactNode;
  shortcut?: string;
  danger?: boolean;
  disabled?: boolean;
  current?: boolean;
  description?: string;
  disabledReason?: string;
}

function MenuItem({ item }: { item: ItemEntry }) {
  const id = useId();
  const reason = item.disabled ? item.disabledReason : undefined;
  const described = [item.description && `${id}-d`, reason && `${id}-r`].filter(Boolean).join(" ");
  return (
    <RadixMenu.Item
      className={["kit-menu-item", item.danger && "kit-menu-item-danger", (item.description || reason) && "kit-menu-item-described"].filter(Boolean).join(" ")}
      disabled={item.disabled}
      onSelect={item.onSelect}
      aria-current={item.current || undefined}
      aria-labelledby={`${id}-l`}
      aria-describedby={described || undefined}
    >
      {item.icon && <span className="kit-menu-icon" aria-hidden="true">{item.icon}</span>}
      <span className="kit-menu-text">
        <span id={`${id}-l`}>{item.label}</span>
        {item.description && (
          <span id={`${id}-d`} className="kit-menu-description">
            {item.description}
          </span>
        )}
        {reason && (
          <span id={`${id}-r`} className="kit-menu-description kit-menu-reason">
            {reason}
          </span>
        )}
      </span>
      {item.shortcut && <span className="kit-menu-shortcut">{item.shortcut}</span>}
      {item.current && (
        <span className="kit-menu-current" aria-hidden="true">
          <Check />
        </span>
      )}
    </RadixMenu.Item>
  );
}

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
              <MenuItem key={i} item={item} />
            ),
          )}
        </RadixMenu.Content>
      </RadixMenu.Portal>
    </RadixMenu.Root>
  );
}
