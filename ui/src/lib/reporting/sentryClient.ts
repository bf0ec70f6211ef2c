// The crash-report client over the service's browser SDK, loaded on demand.

import * as Sdk from "@sentry/browser";
import type { ReportClient, ReporterSettings } from "./reporter";
import { scrub } from "./scrub";
import { setFeedbackPort } from "./feedback";

export function createClient(settings: ReporterSettings): ReportClient {
  Sdk.init({
    dsn: settings.endpoint,
    environment: settings.environment,
    release: settings.release,
    tracesSampleRate: 0,
    // No personal data unless we set it (the reported user is set explicitly).
    dataCollection: { userInfo: false },
    // The page installs its own global handlers (with de-duplication and toasts).
    integrations: (defaults) => defaults.filter((i) => i.name !== "GlobalHandlers"),
    beforeSend(event) {
      if (event.extra) event.extra = scrub(event.extra);
      if (event.contexts) event.contexts = scrub(event.contexts);
      event.breadcrumbs = event.breadcrumbs?.map((b) => (b.data ? { ...b, data: scrub(b.data) } : b));
      return event;
    },
    beforeBreadcrumb: (b) => (b.data ? { ...b, data: scrub(b.data) } : b),
  });
  // The form's code is loaded only when a user asks for it.
  setFeedbackPort({
    addAttachment: (a) => Sdk.getCurrentScope().addAttachment(a),
    clearAttachments: () => Sdk.getCurrentScope().clearAttachments(),
    createForm: async (o) => (await import("./feedbackForm")).createFeedbackForm(o),
  });
  return {
    captureException: (error, context) => void Sdk.captureException(error, context),
    addBreadcrumb: (crumb) => Sdk.addBreadcrumb(crumb),
    setUser: (user) => Sdk.setUser(user),
  };
}
