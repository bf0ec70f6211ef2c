import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { Component, useState, type ErrorInfo, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { forgetLastSignature, reportError } from "../lib/reporting";
import { logOutLocally } from "../daemon/logOut";
import { useCopy } from "../lib/clipboard";
import { AlertTriangle } from "lucide-react";

interface Props {
  // The window's name for the per-window boundary; absent around single routes.
  window?: string;
  children: ReactNode;
}

interface State {
  error: Error | null;
  componentStack: string;
  attempt: number;
}

const asError = (e: unknown) => (e instanceof Error ? e : new Error(String(e)));

export function errorCopyText(error: Error, componentStack: string): string {
  return [`${error.name}: ${error.message}`, "", "Stack:", error.stack ?? "", "", "Component Stack:", componentStack].join("\n");
}

export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null, componentStack: "", attempt: 0 };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: asError(error) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    const stack = info.componentStack ?? "";
    this.setState({ componentStack: stack });
    const where = this.props.window ? `ErrorBoundary:${this.props.window}` : "ErrorBoundary";
    reportError(error, "boundary", `[${where}] Render error: ${stack}`);
  }

  private again = () => {
    forgetLastSignature();
    this.setState((s) => ({ error: null, componentStack: "", attempt: s.attempt + 1 }));
  };

  // The same local sign-out as the gate's "Log Out": the cloud token and cache go too.
  private logOut = async (queries: QueryClient) => {
    await logOutLocally(queries, (e) => reportError(e, "boundary", "[ErrorBoundary] request_daemon_logout failed"));
    forgetLastSignature();
    this.setState((s) => ({ error: null, componentStack: "", attempt: s.attempt + 1 }));
  };

  render() {
    if (!this.state.error) return <RenderAgain key={this.state.attempt}>{this.props.children}</RenderAgain>;
    return (
      <ErrorPanel error={this.state.error} componentStack={this.state.componentStack} onTryAgain={this.again} onLogOut={this.logOut} />
    );
  }
}

// A fresh subtree after "Try Again", so state that led to the error is not kept.
function RenderAgain({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

// Buttons drawn like the kit's (styles.css), not the kit's own: the panel is in every window's first
// chunk, and a kit module used there would bring all of itself into that chunk.
function PanelButton({ variant = "secondary", ...rest }: { variant?: "primary" | "secondary" | "ghost" } & React.ButtonHTMLAttributes<HTMLButtonElement>) {
  return <button type="button" className="error-action" data-variant={variant} {...rest} />;
}

function ErrorPanel(props: { error: Error; componentStack: string; onTryAgain(): void; onLogOut(queries: QueryClient): void }) {
  const { t } = useTranslation();
  const queries = useQueryClient();
  const [details, setDetails] = useState(false);
  const [copied, copy] = useCopy();
  return (
    <section className="error-panel" role="alert" data-testid="error-boundary">
      <div className="error-card">
        <span className="error-icon" aria-hidden>
          <AlertTriangle />
        </span>
        <h1>{t("errorBoundary.title")}</h1>
        <p className="error-message">{props.error.message}</p>
        <div className="actions">
          <PanelButton variant="primary" onClick={props.onTryAgain}>
            {t("errorBoundary.tryAgain")}
          </PanelButton>
          <PanelButton onClick={() => props.onLogOut(queries)}>{t("errorBoundary.logOut")}</PanelButton>
          <PanelButton variant="ghost" onClick={() => setDetails((d) => !d)} aria-expanded={details}>
            {details ? t("errorBoundary.hideDetails") : t("errorBoundary.showDetails")}
          </PanelButton>
          <PanelButton variant="ghost" onClick={() => void copy(errorCopyText(props.error, props.componentStack))}>
            {copied ? t("common.copied") : t("errorBoundary.copyError")}
          </PanelButton>
        </div>
        {details && (
          <pre className="error-details">
            {props.error.stack}
            {"\n"}
            {props.componentStack}
          </pre>
        )}
      </div>
    </section>
  );
}
