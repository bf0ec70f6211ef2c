// The sign-in screen's rules, apart from the screen so that they can be checked on their own.

import { z } from "../../lib/zod";

export type EmailStep = "email" | "otp" | "mfa";
export type AuthFlowMode = "signUp" | "signIn";

// A fresh code lives ten minutes; the extra second keeps the first tick on "10:00".
export const CODE_LIFETIME_MS = 600_000 + 999;

export const normaliseEmail = (typed: string) => typed.trim().toLowerCase();

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function emailProblem(typed: string): "signIn.emailRequired" | "signIn.emailInvalid" | null {
  const email = normaliseEmail(typed);
  if (email === "") return "signIn.emailRequired";
  return EMAIL.test(email) ? null : "signIn.emailInvalid";
}

export const codeProblem = (code: string): "signIn.codeInvalid" | null => (/^\d{6}$/.test(code) ? null : "signIn.codeInvalid");

// What the code boxes keep of what was typed or pasted: digits, at most six.
export const codeInput = (typed: string) => typed.replace(/\D/g, "").slice(0, 6);

export interface Gates {
  canStartAuth: boolean;
  canSendEmail: boolean;
  canVerifyOtp: boolean;
  canVerifyMfa: boolean;
}

export function gates(input: { connected: boolean; email: string; otp: string; mfa: string; mfaSubmitting: boolean }): Gates {
  const canStartAuth = input.connected;
  const canSendEmail = canStartAuth && normaliseEmail(input.email) !== "";
  return {
    canStartAuth,
    canSendEmail,
    canVerifyOtp: canSendEmail && input.otp.length === 6,
    canVerifyMfa: canStartAuth && input.mfa.length === 6 && !input.mfaSubmitting,
  };
}

const two = (n: number) => String(n).padStart(2, "0");

// Minutes and seconds to the deadline, hours in front once there is an hour or more left.
export function timeRemaining(step: EmailStep, deadline: number, now: number): string {
  if (step !== "otp") return "10:00";
  const total = Math.max(0, Math.floor((deadline - now) / 1000));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${two(h)}:${two(m)}:${two(s)}` : `${two(m)}:${two(s)}`;
}

// The three forms' schemas, on the rules above; their messages are text keys.
export const emailFormSchema = z.object({
  email: z.string().superRefine((typed, ctx) => {
    const problem = emailProblem(typed);
    if (problem) ctx.addIssue({ code: "custom", message: problem });
  }),
});
export const codeFormSchema = z.object({
  otp: z.string().refine((code) => codeProblem(code) === null, { message: "signIn.codeInvalid" }),
});
export type EmailForm = z.infer<typeof emailFormSchema>;
export type CodeForm = z.infer<typeof codeFormSchema>;
