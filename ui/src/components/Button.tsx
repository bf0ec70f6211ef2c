import type { ButtonHTMLAttributes, MouseEvent, ReactNode, Ref } from "react";
import { Spinner } from "./Spinner";
import "./Button.css";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";
export type ButtonSize = "sm" | "md" | "lg";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  // While busy the button keeps its place and its focus but ignores every press, so a second
  // click cannot send the same request twice.
  busy?: boolean;
  icon?: ReactNode;
  ref?: Ref<HTMLButtonElement>;
}

export function buttonClass(variant: ButtonVariant, size: ButtonSize, extra?: string): string {
  return ["kit-button", `kit-button-${variant}`, `kit-button-${size}`, extra].filter(Boolean).join(" ");
}

export function Button({ variant = "secondary", size = "md", busy = false, icon, className, children, onClick, type = "button", ref, ...rest }: ButtonProps) {
  const press = (e: MouseEvent<HTMLButtonElement>) => {
    // A busy submit button must not submit its form either, by click or by Enter in a field.
    if (busy) {
      e.preventDefault();
      return;
    }
    onClick?.(e);
  };
  return (
    <button
      ref={ref}
      type={type}
      className={buttonClass(variant, size, className)}
      aria-disabled={busy || undefined}
      aria-busy={busy || undefined}
      data-busy={busy || undefined}
      onClick={press}
      {...rest}
    >
      {/* A busy button keeps its size: the spinner takes the icon's place, or, without an icon,
          sits over the label, which stays (unseen) for its width and its name. */}
      {busy && !icon ? <span className="kit-button-busy-overlay"><Spinner size="sm" /></span> : null}
      {icon ? <span className="kit-button-icon" aria-hidden="true">{busy ? <Spinner size="sm" /> : icon}</span> : null}
      {children != null && <span className="kit-button-label">{children}</span>}
    </button>
  );
}
