// The crash-report client over the service's browser SDK, loaded on demand.

import * as Sdk from "@sentry/browser";
import type { ReportClient, ReporterSettings } from "./reporter";
import { scrub } from "./scrub";
import { setFeedbackPort, type FeedbackPort } from "./feedback";

// The form's colours are the page's own, for either theme.
const FORM_THEME = {
  background: "var(--page)",
  foreground: "var(--fg)",
  accentBackground: "var(--primary)",
  accentForeground: "var(--primary-fg)",
  successColor: "var(--success)",
  errorColor: "var(--destructive)",
};

function feedbackPort(): FeedbackPort | null {
  const feedback = Sdk.getFeedback();
  if (!feedback) return null;
  return {
    addAttachment: (a) => Sdk.getCurrentScope().addAttachment(a),
    clearAttachments: () => Sdk.getCurrentScope().clearAttachments(),
    async createForm(o) {
      feedback.setTheme(o.colorScheme);
      return feedback.createForm({
        onFormClose: o.onFormClose,
        onSubmitSuccess: (_data, eventId) => o.onSubmitSuccess(eventId),
        onSubmitError: o.onSubmitError,
      });
    },
  };
}

export function createClient(settings: ReporterSettings): ReportClient {
  Sdk.init({
    dsn: settings.endpoint,
    environment: settings.environment,
    release: settings.release,
    tracesSampleRate: 0,
    // No personal data unless we set it (the reported user is set explicitly).
    dataCollection: { userInfo: false },
    // The page installs its own global handlers (with de-duplication and toasts).
    integrations: (defaults) => [
      ...defaults.filter((i) => i.name !== "GlobalHandlers"),
      // Shown only when the user asks for it (settings), never as a button of its own.
      Sdk.feedbackIntegration({ autoInject: false, colorScheme: "system", themeLight: FORM_THEME, themeDark: FORM_THEME }),
    ],
    beforeSend(event) {
      if (event.extra) event.extra = scrub(event.extra);
      if (event.contexts) event.contexts = scrub(event.contexts);
      event.breadcrumbs = event.breadcrumbs?.map((b) => (b.data ? { ...b, data: scrub(b.data) } : b));
      return event;
    },
    beforeBreadcrumb: (b) => (b.data ? { ...b, data: scrub(b.data) } : b),
  });
  setFeedbackPort(feedbackPort());
  return {
    captureException: (error, context) => void Sdk.captureException(error, context),
    addBreadcrumb: (crumb) => Sdk.addBreadcrumb(crumb),
    setUser: (user) => Sdk.setUser(user),
  };
}
