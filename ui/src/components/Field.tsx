import { useId, useMemo, type ReactNode } from "react";
import { FieldContext, joinIds, type FieldControl } from "./fieldContext";
import "./Field.css";

export interface FieldProps {
  label: ReactNode;
  hint?: ReactNode;
  // The message shown under the control; it is announced when it appears and the control
  // points at it, so a screen reader reads it again when the control is focused.
  error?: ReactNode;
  required?: boolean;
  disabled?: boolean;
  // An id for the control; one is made when none is given.
  id?: string;
  // "inline" puts a switch or checkbox's label beside it instead of above.
  layout?: "stacked" | "inline";
  // The label is on screen already (the heading of the section the field is alone in): it stays
  // the control's name for a screen reader but is not drawn twice.
  labelHidden?: boolean;
  className?: string;
  children: ReactNode;
}

export function Field({ label, hint, error, required = false, disabled = false, id, layout = "stacked", labelHidden = false, className, children }: FieldProps) {
  const made = useId();
  const controlId = id ?? `field-${made}`;
  const hintId = hint ? `${controlId}-hint` : undefined;
  const hasError = error != null && error !== false && error !== "";
  const errorId = hasError ? `${controlId}-error` : undefined;
  const labelId = `${controlId}-label`;
  const control = useMemo<FieldControl>(
    () => ({ id: controlId, labelId, describedBy: joinIds(errorId, hintId), invalid: hasError, required, disabled }),
    [controlId, labelId, errorId, hintId, hasError, required, disabled],
  );
  return (
    <div className={["kit-field", `kit-field-${layout}`, className].filter(Boolean).join(" ")} data-invalid={hasError || undefined}>
      <label className={labelHidden ? "kit-field-label sr-only" : "kit-field-label"} id={labelId} htmlFor={controlId}>
        {label}
        {required && <span className="kit-field-required" aria-hidden="true">*</span>}
      </label>
      <div className="kit-field-control">
        <FieldContext.Provider value={control}>{children}</FieldContext.Provider>
      </div>
      {hint && (
        <p className="kit-field-hint" id={hintId}>
          {hint}
        </p>
      )}
      {/* Always present, so that the message's arrival is a change a screen reader announces. */}
      <div className="kit-field-error" role="alert">
        {hasError && <span id={errorId}>{error}</span>}
      </div>
    </div>
  );
}
