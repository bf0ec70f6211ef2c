import { RadioGroup as RadixRadio } from "radix-ui";
import { useId, type ReactNode } from "react";
import { joinIds, useFieldControl } from "./fieldContext";
import "./Toggles.css";

export interface RadioOption {
  value: string;
  label: ReactNode;
  hint?: ReactNode;
  disabled?: boolean;
}

export interface RadioGroupProps {
  options: RadioOption[];
  value?: string;
  defaultValue?: string;
  onValueChange?(value: string): void;
  orientation?: "vertical" | "horizontal";
  disabled?: boolean;
  name?: string;
  // Needed only outside a Field; inside one the field's label names the group.
  "aria-label"?: string;
}

// The arrow keys move between the options; Tab leaves the group.
export function RadioGroup({ options, orientation = "vertical", disabled, ...rest }: RadioGroupProps) {
  const field = useFieldControl();
  const base = useId();
  return (
    <RadixRadio.Root
      className={`kit-radio-group kit-radio-group-${orientation}`}
      orientation={orientation}
      disabled={disabled ?? field?.disabled}
      aria-labelledby={rest["aria-label"] ? undefined : field?.labelId}
      aria-describedby={field?.describedBy}
      {...rest}
    >
      {options.map((o) => {
        const id = `${base}-${o.value}`;
        const hintId = o.hint ? `${id}-hint` : undefined;
        return (
          <div key={o.value} className="kit-radio-option">
            <RadixRadio.Item id={id} value={o.value} disabled={o.disabled} className="kit-radio" aria-describedby={joinIds(hintId)}>
              <RadixRadio.Indicator className="kit-radio-dot" />
            </RadixRadio.Item>
            <label htmlFor={id} className="kit-radio-label">
              {o.label}
            </label>
            {o.hint && (
              <p id={hintId} className="kit-radio-hint">
                {o.hint}
              </p>
            )}
          </div>
        );
      })}
    </RadixRadio.Root>
  );
}
