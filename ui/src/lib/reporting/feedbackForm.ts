// The crash-report service's own feedback form, added to the client the first time it is asked for.

import { addIntegration, feedbackIntegration, getFeedback } from "@sentry/browser";
import type { FeedbackForm, FeedbackFormOptions } from "./client";

// The form's colours are the page's tokens, which follow the theme by themselves: the page (the
// form sits on it like the page's own dialogs), its text, the primary action and its text, success
// and the destructive colour.
export const FORM_THEME = {
  background: "var(--color-surface-overlay)",
  foreground: "var(--color-text)",
  accentBackground: "var(--color-accent-solid)",
  accentForeground: "var(--color-on-accent)",
  successColor: "var(--color-success)",
  errorColor: "var(--color-danger)",
  boxShadow: "var(--shadow-lg)",
  outline: "2px solid var(--color-focus-ring)",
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
