import type { InputHTMLAttributes, ReactNode, Ref } from "react";
import { joinIds, useFieldControl } from "./fieldContext";
import "./TextInput.css";

export interface TextInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "size"> {
  invalid?: boolean;
  // An icon inside the box at its start (a search glass, an envelope).
  leading?: ReactNode;
  ref?: Ref<HTMLInputElement>;
}

// Inside a Field it takes the field's id, description and invalid state; its own props win.
export function TextInput({ invalid, leading, className, id, type = "text", ref, ...rest }: TextInputProps) {
  const field = useFieldControl();
  const bad = invalid ?? field?.invalid ?? false;
  const input = (
    <input
      ref={ref}
      type={type}
      id={id ?? field?.id}
      className={["kit-input", leading ? "kit-input-with-leading" : undefined, leading ? undefined : className].filter(Boolean).join(" ")}
      aria-invalid={bad || undefined}
      aria-required={field?.required || undefined}
      disabled={field?.disabled || undefined}
      {...rest}
      aria-describedby={joinIds(field?.describedBy, rest["aria-describedby"])}
    />
  );
  if (!leading) return input;
  return (
    <span className={["kit-input-wrap", className].filter(Boolean).join(" ")}>
      <span className="kit-input-leading" aria-hidden="true">{leading}</span>
      {input}
    </span>
  );
}
