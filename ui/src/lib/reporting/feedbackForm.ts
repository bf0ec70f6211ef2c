// The crash-report service's own feedback form, added to the client the first time it is asked for.

import { addIntegration, feedbackIntegration, getFeedback } from "@sentry/browser";
import type { FeedbackForm, FeedbackFormOptions } from "./client";

// The form's colours are the page's own, for either theme.
const FORM_THEME = {
  background: "var(--page)",
  foreground: "var(--fg)",
  accentBackground: "var(--primary)",
  accentForeground: "var(--primary-fg)",
  successColor: "var(--success)",
  errorColor: "var(--destructive)",
};

export async function createFeedbackForm(o: FeedbackFormOptions): Promise<FeedbackForm> {
  // Never shown by itself: no button of its own on the page.
  if (!getFeedback()) addIntegration(feedbackIntegration({ autoInject: false, colorScheme: "system", themeLight: FORM_THEME, themeDark: FORM_THEME }));
  const feedback = getFeedback();
  if (!feedback) throw new Error("The feedback form is not available");
  feedback.setTheme(o.colorScheme);
  return feedback.createForm({
    onFormClose: o.onFormClose,
    onSubmitSuccess: (_data, eventId) => o.onSubmitSuccess(eventId),
    onSubmitError: o.onSubmitError,
  });
}
