import type { ReactNode } from "react";
import "./Badge.css";

export type BadgeTone = "neutral" | "accent" | "success" | "warning" | "danger";

export interface BadgeProps {
  tone?: BadgeTone;
  // A small icon before the text; a Badge's meaning is in its words, never its colour alone.
  icon?: ReactNode;
  children: ReactNode;
  className?: string;
}

export function Badge({ tone = "neutral", icon, children, className }: BadgeProps) {
  return (
    <span className={["kit-badge", `kit-badge-${tone}`, className].filter(Boolean).join(" ")}>
      {icon && <span className="kit-badge-icon" aria-hidden="true">{icon}</span>}
      {children}
    </span>
  );
}
