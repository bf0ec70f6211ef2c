import { Select as RadixSelect } from "radix-ui";
import { Check, ChevronDown } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type Ref } from "react";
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
  // A long choice loaded page by page: called while the open list is within 100 px of its end
  // (also when it opens, or grows, too short to scroll), to load the next page.
  onEndReached?(): void;
  ref?: Ref<HTMLButtonElement>;
}

export function Select({ options, value, defaultValue, onValueChange, placeholder, disabled, invalid, required, name, id, className, onBlur, onEndReached, ref, ...aria }: SelectProps) {
  const field = useFieldControl();
  const bad = invalid ?? field?.invalid ?? false;
  const [open, setOpen] = useState(false);
  const viewport = useRef<HTMLDivElement>(null);
  const endReached = useRef(onEndReached);
  useEffect(() => {
    endReached.current = onEndReached;
  });
  const nearEnd = useCallback(() => {
    const el = viewport.current;
    if (el && el.scrollHeight - el.scrollTop - el.clientHeight < 100) endReached.current?.();
  }, []);
  useEffect(() => {
    if (!open || !onEndReached) return;
    // After the list has been laid out with its new options.
    const frame = requestAnimationFrame(nearEnd);
    return () => cancelAnimationFrame(frame);
  }, [open, options.length, nearEnd, onEndReached]);
  return (
    <RadixSelect.Root value={value} defaultValue={defaultValue} onValueChange={onValueChange} onOpenChange={setOpen} disabled={disabled ?? field?.disabled} required={required ?? field?.required} name={name}>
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
          <RadixSelect.Viewport ref={viewport} className="kit-select-viewport" onScroll={onEndReached ? nearEnd : undefined}>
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
