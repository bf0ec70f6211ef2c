// The crash-report client over the service's browser SDK, loaded on demand.

import * as Sdk from "@sentry/browser";
import type { ReportClient, ReporterSettings } from "./client";
import { redactSecrets, scrub } from "./scrub";

// The client records its own crumbs too (failed fetches and sockets name their address).
const scrubCrumb = <B extends { message?: string; data?: Record<string, unknown> }>(b: B): B => ({
  ...b,
  ...(b.message ? { message: redactSecrets(b.message) } : {}),
  ...(b.data ? { data: scrub(b.data) } : {}),
});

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
      if (event.tags) event.tags = scrub(event.tags);
      if (event.message) event.message = redactSecrets(event.message);
      if (event.request?.url) event.request = { ...event.request, url: redactSecrets(event.request.url) };
      for (const e of event.exception?.values ?? []) if (e.value) e.value = redactSecrets(e.value);
      event.breadcrumbs = event.breadcrumbs?.map(scrubCrumb);
      return event;
    },
    beforeBreadcrumb: scrubCrumb,
  });
  return {
    captureException: (error, context) => void Sdk.captureException(error, context),
    addBreadcrumb: (crumb) => Sdk.addBreadcrumb(crumb),
    setUser: (user) => Sdk.setUser(user),
    setTag: (name, value) => Sdk.setTag(name, value),
    // The form's code is loaded only when a user asks for it.
    feedback: {
      addAttachment: (a) => Sdk.getCurrentScope().addAttachment(a),
      clearAttachments: () => Sdk.getCurrentScope().clearAttachments(),
      createForm: async (o) => (await import("./feedbackForm")).createFeedbackForm(o),
    },
  };
}
