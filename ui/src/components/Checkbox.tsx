import { Checkbox as RadixCheckbox } from "radix-ui";
import { Check, Minus } from "lucide-react";
import type { Ref } from "react";
import { joinIds, useFieldControl } from "./fieldContext";
import "./Toggles.css";

export interface CheckboxProps {
  // "indeterminate" for a parent whose children are partly checked.
  checked?: boolean | "indeterminate";
  defaultChecked?: boolean;
  onCheckedChange?(checked: boolean): void;
  disabled?: boolean;
  name?: string;
  id?: string;
  "aria-label"?: string;
  "aria-describedby"?: string;
  ref?: Ref<HTMLButtonElement>;
}

// Put it in a Field with layout "inline" for a label beside it.
export function Checkbox({ id, disabled, onCheckedChange, checked, ref, ...rest }: CheckboxProps) {
  const field = useFieldControl();
  return (
    <RadixCheckbox.Root
      ref={ref}
      id={id ?? field?.id}
      className="kit-checkbox"
      checked={checked}
      disabled={disabled ?? field?.disabled}
      aria-invalid={field?.invalid || undefined}
      onCheckedChange={(v) => onCheckedChange?.(v === true)}
      {...rest}
      aria-describedby={joinIds(field?.describedBy, rest["aria-describedby"])}
    >
      <RadixCheckbox.Indicator className="kit-checkbox-mark">
        {checked === "indeterminate" ? <Minus aria-hidden="true" /> : <Check aria-hidden="true" />}
      </RadixCheckbox.Indicator>
    </RadixCheckbox.Root>
  );
}
