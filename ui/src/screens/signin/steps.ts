// The sign-in screen's steps as a reducer of what happens: the daemon's answers, each arrival an
// event of its own (the same error twice is two events), and the person's moves. What the screen
// must do besides changing step comes back as effects, run by the screen in the order given.

import type { EmailStep } from "./rules";

export interface StepState {
  step: EmailStep;
  // From sending a second-factor code until an answer arrives.
  mfaSubmitting: boolean;
}

export type StepEvent =
  | { type: "otp-sent" }
  | { type: "mfa-required" }
  | { type: "auth-error" }
  // The second-factor form passed its checks.
  | { type: "mfa-submit" }
  | { type: "different-email" }
  | { type: "back-to-sign-in" };

export type StepEffect =
  | "clear-code"
  | "clear-mfa-code"
  | "send-mfa"
  // The store's answers back to none, so that the next ones count afresh.
  | "forget-answers"
  | "restart-deadline"
  | "clear-email-errors";

export const FIRST_STEP: StepState = { step: "email", mfaSubmitting: false };

const backToEmail = (restart: boolean): { state: StepState; effects: StepEffect[] } => ({
  state: FIRST_STEP,
  effects: ["forget-answers", ...(restart ? (["restart-deadline"] as const) : []), "clear-code", "clear-mfa-code", "clear-email-errors"],
});

export function signInStep(state: StepState, event: StepEvent): { state: StepState; effects: StepEffect[] } {
  switch (event.type) {
    case "otp-sent":
      // On the code step already (a code sent again), what is typed stays.
      return state.step === "email" ? { state: { ...state, step: "otp" }, effects: ["clear-code"] } : { state, effects: [] };
    case "mfa-required":
      return state.step === "mfa" ? { state, effects: [] } : { state: { step: "mfa", mfaSubmitting: false }, effects: ["clear-mfa-code"] };
    case "auth-error":
      return state.step === "mfa" && state.mfaSubmitting ? { state: { ...state, mfaSubmitting: false }, effects: [] } : { state, effects: [] };
    case "mfa-submit":
      // One code at a time: a second press before the answer sends nothing.
      return state.step !== "mfa" || state.mfaSubmitting ? { state, effects: [] } : { state: { ...state, mfaSubmitting: true }, effects: ["send-mfa"] };
    case "different-email":
      return backToEmail(true);
    case "back-to-sign-in":
      return backToEmail(false);
  }
}
