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
  // For a choice repeated down a long list (one per row), outside a form: it is drawn as a plain
  // button of the same look until it is pressed or focused, and only then made the full control
  // (open, after a press). A screen of rows draws in a fraction of the time.
  deferred?: boolean;
  ref?: Ref<HTMLButtonElement>;
}

// How the full control is first made: focused (the focus was on the stand-in), or open (the
// stand-in was pressed, or a key that opens the list came to it).
type Reach = "focus" | "press";
const OPENING_KEYS = new Set(["Enter", " ", "ArrowDown", "ArrowUp"]);

export function Select({ deferred = false, ...props }: SelectProps) {
  const [reach, setReach] = useState<Reach | null>(null);
  if (deferred && reach === null) return <SelectStandIn {...props} onReach={setReach} />;
  return <FullSelect {...props} reach={reach} />;
}

// Marked up as the trigger is (a combobox button with its value or placeholder), so that the swap
// changes nothing on screen.
function SelectStandIn({ options, value, defaultValue, placeholder, disabled, invalid, id, className, onBlur, onReach, ...aria }: Omit<SelectProps, "deferred"> & { onReach(reach: Reach): void }) {
  const field = useFieldControl();
  const chosen = options.find((o) => o.value === (value ?? defaultValue));
  return (
    <button
      type="button"
      role="combobox"
      aria-expanded={false}
      aria-autocomplete="none"
      id={id ?? field?.id}
      className={["kit-select", className].filter(Boolean).join(" ")}
      aria-label={aria["aria-label"]}
      aria-describedby={joinIds(field?.describedBy, aria["aria-describedby"])}
      aria-invalid={(invalid ?? field?.invalid) || undefined}
      disabled={disabled ?? field?.disabled}
      data-state="closed"
      data-placeholder={chosen ? undefined : ""}
      onFocus={() => onReach("focus")}
      onPointerDown={(e) => {
        if (e.button !== 0 || e.ctrlKey) return;
        e.preventDefault();
        onReach("press");
      }}
      onKeyDown={(e) => {
        if (!OPENING_KEYS.has(e.key)) return;
        e.preventDefault();
        onReach("press");
      }}
      onBlur={onBlur}
    >
      <span style={{ pointerEvents: "none" }}>{chosen ? chosen.label : placeholder}</span>
      <span className="kit-select-icon" aria-hidden="true">
        <ChevronDown aria-hidden="true" />
      </span>
    </button>
  );
}

function FullSelect({ options, value, defaultValue, onValueChange, placeholder, disabled, invalid, required, name, id, className, onBlur, onEndReached, ref, reach, ...aria }: Omit<SelectProps, "deferred"> & { reach: Reach | null }) {
  const field = useFieldControl();
  const bad = invalid ?? field?.invalid ?? false;
  const [open, setOpen] = useState(reach === "press");
  const trigger = useRef<HTMLButtonElement | null>(null);
  const triggerRef = useCallback(
    (el: HTMLButtonElement | null) => {
      trigger.current = el;
      if (typeof ref === "function") ref(el);
      else if (ref) ref.current = el;
    },
    [ref],
  );
  // The focus was on the stand-in this replaced: it stays where the user put it.
  useEffect(() => {
    if (reach === "focus") trigger.current?.focus();
  }, [reach]);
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
    <RadixSelect.Root value={value} defaultValue={defaultValue} onValueChange={onValueChange} defaultOpen={reach === "press"} onOpenChange={setOpen} disabled={disabled ?? field?.disabled} required={required ?? field?.required} name={name}>
      <RadixSelect.Trigger
        ref={triggerRef}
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
