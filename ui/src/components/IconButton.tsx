import type { ButtonHTMLAttributes, MouseEvent, ReactNode, Ref } from "react";
import { buttonClass, type ButtonSize, type ButtonVariant } from "./Button";
import { Spinner } from "./Spinner";
import "./Button.css";

export interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "aria-label" | "children"> {
  // What the button does, in words: its only name for a screen reader, and its hover title.
  label: string;
  icon: ReactNode;
  variant?: ButtonVariant;
  size?: ButtonSize;
  busy?: boolean;
  ref?: Ref<HTMLButtonElement>;
}

export function IconButton({ label, icon, variant = "ghost", size = "md", busy = false, className, onClick, type = "button", title, ref, ...rest }: IconButtonProps) {
  const press = (e: MouseEvent<HTMLButtonElement>) => {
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
      aria-label={label}
      title={title ?? label}
      className={buttonClass(variant, size, ["kit-icon-button", className].filter(Boolean).join(" "))}
      aria-disabled={busy || undefined}
      aria-busy={busy || undefined}
      data-busy={busy || undefined}
      onClick={press}
      {...rest}
    >
      {busy ? <Spinner size="sm" /> : <span className="kit-button-icon" aria-hidden="true">{icon}</span>}
    </button>
  );
}
