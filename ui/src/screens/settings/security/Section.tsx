import type { ReactNode } from "react";

// One block of a settings tab: heading, description, badge, actions, then its content.
export function Section({ title, description, badge, actions, children, id }: { title: string; description?: string; badge?: ReactNode; actions?: ReactNode; children?: ReactNode; id: string }) {
  return (
    <section className="security-section" aria-labelledby={id}>
      <header className="security-section-head">
        <div className="security-section-text">
          <h3 id={id} className="security-section-title">
            {title} {badge}
          </h3>
          {description && <p className="security-muted">{description}</p>}
        </div>
        {actions && <div className="security-actions">{actions}</div>}
      </header>
      {children}
    </section>
  );
}
