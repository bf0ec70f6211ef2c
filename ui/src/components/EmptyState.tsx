import type { ReactNode } from "react";
import "./EmptyState.css";

export interface EmptyStateProps {
  // A lucide icon element, drawn large and muted above the title.
  icon?: ReactNode;
  title: ReactNode;
  description?: ReactNode;
  // What the user can do about it: usually one Button.
  action?: ReactNode;
  className?: string;
}

export function EmptyState({ icon, title, description, action, className }: EmptyStateProps) {
  return (
    <section className={["kit-empty", className].filter(Boolean).join(" ")}>
      {icon && <div className="kit-empty-icon" aria-hidden="true">{icon}</div>}
      <h2 className="kit-empty-title">{title}</h2>
      {description && <p className="kit-empty-description">{description}</p>}
      {action && <div className="kit-empty-action">{action}</div>}
    </section>
  );
}
