import type { ReactNode } from "react";
import "./PageHeader.css";

export interface PageHeaderProps {
  title: ReactNode;
  description?: ReactNode;
  // Above the title: a back link or a breadcrumb.
  leading?: ReactNode;
  // At the end of the row: the page's buttons. They wrap below the title on a narrow window.
  actions?: ReactNode;
  className?: string;
}

export function PageHeader({ title, description, leading, actions, className }: PageHeaderProps) {
  return (
    <header className={["kit-page-header", className].filter(Boolean).join(" ")}>
      <div className="kit-page-header-text">
        {leading && <div className="kit-page-header-leading">{leading}</div>}
        <h1 className="kit-page-header-title">{title}</h1>
        {description && <p className="kit-page-header-description">{description}</p>}
      </div>
      {actions && <div className="kit-page-header-actions">{actions}</div>}
    </header>
  );
}
