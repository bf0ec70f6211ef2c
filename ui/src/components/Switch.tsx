import { Switch as RadixSwitch } from "radix-ui";
import type { Ref } from "react";
import { joinIds, useFieldControl } from "./fieldContext";
import "./Toggles.css";

export interface SwitchProps {
  checked?: boolean;
  defaultChecked?: boolean;
  onCheckedChange?(checked: boolean): void;
  disabled?: boolean;
  name?: string;
  id?: string;
  // Needed only outside a Field.
  "aria-label"?: string;
  "aria-describedby"?: string;
  ref?: Ref<HTMLButtonElement>;
}

// Put it in a Field with layout "inline" for a label beside it.
export function Switch({ id, disabled, ref, ...rest }: SwitchProps) {
  const field = useFieldControl();
  return (
    <RadixSwitch.Root
      ref={ref}
      id={id ?? field?.id}
      className="kit-switch"
      disabled={disabled ?? field?.disabled}
      {...rest}
      aria-describedby={joinIds(field?.describedBy, rest["aria-describedby"])}
    >
      <RadixSwitch.Thumb className="kit-switch-thumb" />
    </RadixSwitch.Root>
  );
}
