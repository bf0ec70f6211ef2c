import { AlertTriangle, RotateCw } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button } from "./Button";
import "./EmptyState.css";

export interface ErrorStateProps {
  // Defaults to "Something went wrong".
  title?: ReactNode;
  description?: ReactNode;
  // Shows "Retry" when given.
  onRetry?(): void;
  // While the retry runs, "Retry" is busy.
  retrying?: boolean;
  // Further actions after "Retry".
  actions?: ReactNode;
  className?: string;
}

export function ErrorState({ title, description, onRetry, retrying = false, actions, className }: ErrorStateProps) {
  const { t } = useTranslation();
  return (
    <section role="alert" className={["kit-empty", className].filter(Boolean).join(" ")} data-tone="danger">
      <div className="kit-empty-icon" aria-hidden="true">
        <AlertTriangle />
      </div>
      <h2 className="kit-empty-title">{title ?? t("kit.errorTitle")}</h2>
      {description && <p className="kit-empty-description">{description}</p>}
      {(onRetry || actions) && (
        <div className="kit-empty-action">
          {onRetry && (
            <Button variant="primary" icon={<RotateCw />} busy={retrying} onClick={onRetry}>
              {t("kit.retry")}
            </Button>
          )}
          {actions}
        </div>
      )}
    </section>
  );
}
