import type { Ref, TextareaHTMLAttributes } from "react";
import { joinIds, useFieldControl } from "./fieldContext";
import "./TextInput.css";

export interface TextAreaProps extends TextareaHTMLAttributes<HTMLTextAreaElement> {
  invalid?: boolean;
  ref?: Ref<HTMLTextAreaElement>;
}

export function TextArea({ invalid, className, id, rows = 3, ref, ...rest }: TextAreaProps) {
  const field = useFieldControl();
  const bad = invalid ?? field?.invalid ?? false;
  return (
    <textarea
      ref={ref}
      id={id ?? field?.id}
      rows={rows}
      className={["kit-textarea", className].filter(Boolean).join(" ")}
      aria-invalid={bad || undefined}
      aria-required={field?.required || undefined}
      disabled={field?.disabled || undefined}
      {...rest}
      aria-describedby={joinIds(field?.describedBy, rest["aria-describedby"])}
    />
  );
}
