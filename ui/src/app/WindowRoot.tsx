import { lazy, Suspense, useLayoutEffect, type ReactNode } from "react";
import { QueryClientProvider } from "@tanstack/react-query";
import { pageQueryClient } from "../api/pageQuery";
import { I18nextProvider, useTranslation } from "react-i18next";
import { LucideProvider } from "lucide-react";
import { MotionConfig } from "motion/react";
import { Toaster } from "sonner";
import type { WindowLabel } from "../shell";
import { i18n } from "../i18n";
import { ErrorBoundary } from "../components/ErrorBoundary";
import { ThemeProvider, useTheme } from "../components/theme";
import { DEFAULT_THEME, THEME_KEY } from "../components/themeRule";
import { GlobalErrorHandlers, ReportedUserSync } from "./globalErrors";
import { Splash } from "./Splash";
import { startupMark } from "../lib/startupMarks";
import "./animations.css";

const DesktopApp = lazy(() => import("./DesktopApp"));
const HudWindow = lazy(() => import("../windows/hud/HudWindow"));
const PillWindow = lazy(() => import("../windows/pill/PillWindow"));
const NotificationWindow = lazy(() => import("../windows/notification/NotificationWindow"));

export const queryClient = pageQueryClient;

function MainLoading() {
  const { t } = useTranslation();
  useLayoutEffect(() => {
    startupMark("splash-commit");
    requestAnimationFrame(() => startupMark("splash-frame"));
  }, []);
  // What the page's static splash before it says too; the root gate's splash after it says that
  // the assistant is starting.
  return <Splash text={t("common.loading")} gate={false} />;
}

function Content({ role }: { role: WindowLabel }) {
  switch (role) {
    case "main":
      return (
        <Suspense fallback={<MainLoading />}>
          <DesktopApp />
        </Suspense>
      );
    case "hud":
      return <Suspense fallback={null}><HudWindow /></Suspense>;
    case "pill":
      return <Suspense fallback={null}><PillWindow /></Suspense>;
    case "notification":
      return <Suspense fallback={null}><NotificationWindow /></Suspense>;
  }
}

// The toaster in the window's theme; its colours are the tokens' (styles.css).
function ThemedToaster() {
  const { theme } = useTheme();
  // At the bottom: at the top they covered the page header's title, and an offer that stays until
  // closed (the update) covered it for good.
  return <Toaster position="bottom-right" visibleToasts={6} closeButton theme={theme} />;
}

export function Providers({ role, children }: { role: WindowLabel; children: ReactNode }) {
  return (
    <QueryClientProvider client={queryClient}>
      <LucideProvider strokeWidth={1.75}>
        <I18nextProvider i18n={i18n}>
          <ThemeProvider defaultTheme={DEFAULT_THEME} storageKey={THEME_KEY}>
            <GlobalErrorHandlers toasts={role === "main"} />
            <ReportedUserSync />
            <MotionConfig reducedMotion="user">
              <ErrorBoundary window={role}>{children}</ErrorBoundary>
              {role === "main" && <ThemedToaster />}
            </MotionConfig>
          </ThemeProvider>
        </I18nextProvider>
      </LucideProvider>
    </QueryClientProvider>
  );
}

// One page for every window; the role decides what it holds. A window that is no role gets nothing.
export function WindowRoot({ role }: { role: WindowLabel | null }) {
  if (!role) return null;
  return (
    <Providers role={role}>
      <div className={`window window-${role}`} data-window-root={role}>
        <Content role={role} />
      </div>
    </Providers>
  );
}
