import { Select as RadixSelect } from "radix-ui";
import { Check, ChevronDown } from "lucide-react";
import type { Ref } from "react";
import { joinIds, useFieldControl } from "./fieldContext";
import "./Select.css";

export interface SelectOption {
  value: string;
  label: string;
  disabled?: boolean;
}

export interface SelectProps {
  options: SelectOption[];
  value?: string;
  defaultValue?: string;
  onValueChange?(value: string): void;
  placeholder?: string;
  disabled?: boolean;
  invalid?: boolean;
  required?: boolean;
  name?: string;
  id?: string;
  // Needed only outside a Field, where no label names the control.
  "aria-label"?: string;
  "aria-describedby"?: string;
  className?: string;
  onBlur?(): void;
  ref?: Ref<HTMLButtonElement>;
}

export function Select({ options, value, defaultValue, onValueChange, placeholder, disabled, invalid, required, name, id, className, onBlur, ref, ...aria }: SelectProps) {
  const field = useFieldControl();
  const bad = invalid ?? field?.invalid ?? false;
  return (
    <RadixSelect.Root value={value} defaultValue={defaultValue} onValueChange={onValueChange} disabled={disabled ?? field?.disabled} required={required ?? field?.required} name={name}>
      <RadixSelect.Trigger
        ref={ref}
        id={id ?? field?.id}
        className={["kit-select", className].filter(Boolean).join(" ")}
        aria-label={aria["aria-label"]}
        aria-describedby={joinIds(field?.describedBy, aria["aria-describedby"])}
        aria-invalid={bad || undefined}
        onBlur={onBlur}
      >
        <RadixSelect.Value placeholder={placeholder} />
        <RadixSelect.Icon className="kit-select-icon">
          <ChevronDown aria-hidden="true" />
        </RadixSelect.Icon>
      </RadixSelect.Trigger>
      <RadixSelect.Portal>
        <RadixSelect.Content className="kit-select-content" position="popper" sideOffset={4}>
          <RadixSelect.Viewport className="kit-select-viewport">
            {options.map((o) => (
              <RadixSelect.Item key={o.value} value={o.value} disabled={o.disabled} className="kit-select-item">
                <RadixSelect.ItemText>{o.label}</RadixSelect.ItemText>
                <RadixSelect.ItemIndicator className="kit-select-check">
                  <Check aria-hidden="true" />
                </RadixSelect.ItemIndicator>
              </RadixSelect.Item>
            ))}
          </RadixSelect.Viewport>
        </RadixSelect.Content>
      </RadixSelect.Portal>
    </RadixSelect.Root>
  );
}
