import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useController, useWatch, type Control } from "react-hook-form";
import { Mail, Moon, Sparkles, Sun } from "lucide-react";
import { appStore } from "../../stores/appStore";
import { useDaemonMessage, useSocketSend } from "../../daemon/SocketSendContext";
import type { TextKey } from "../../i18n";
import type { Outgoing } from "../../daemon/messages";
import { openExternal } from "../../lib/links";
import { resolveTheme, useTheme } from "../../components/theme";
import { Badge } from "../../components/Badge";
import { Button } from "../../components/Button";
import { FormField, useZodForm } from "../../components/form";
import { IconButton } from "../../components/IconButton";
import { TextInput } from "../../components/TextInput";
import {
  codeFormSchema,
  codeInput,
  CODE_LIFETIME_MS,
  emailFormSchema,
  gates,
  normaliseEmail,
  timeRemaining,
  type AuthFlowMode,
  type CodeForm,
} from "./rules";
import { FIRST_STEP, signInStep, type StepEffect, type StepEvent, type StepState } from "./steps";
import "./signin.css";

export const TERMS_URL = "https://corvane.com/terms";
export const PRIVACY_URL = "https://corvane.com/privacy";
const FEATURES = ["Deal Intel", "Reply Agent", "Scheduler", "Notetaker", "Pipeline AI"];

// Six digits in six boxes. The one input lies over the boxes, so typing, pasting and the
// browser's one-time-code autofill all reach it.
function CodeField({ id, label, control, inputRef }: { id: string; label: string; control: Control<CodeForm>; inputRef: React.RefObject<HTMLInputElement | null> }) {
  return (
    <FormField control={control} name="otp" id={id} label={label}>
      <CodeBoxes id={id} control={control} inputRef={inputRef} />
    </FormField>
  );
}

function CodeBoxes({ id, control, inputRef }: { id: string; control: Control<CodeForm>; inputRef: React.RefObject<HTMLInputElement | null> }) {
  const { field, fieldState } = useController({ control, name: "otp" });
  const value = field.value;
  return (
    <div className="code-field" data-invalid={fieldState.invalid || undefined}>
      <TextInput
        ref={(el) => {
          field.ref(el);
          inputRef.current = el;
        }}
        name={id}
        className="code-input"
        inputMode="numeric"
        autoComplete="one-time-code"
        maxLength={6}
        value={value}
        onBlur={field.onBlur}
        onChange={(e) => field.onChange(codeInput(e.target.value))}
      />
      <div className="code-boxes" aria-hidden>
        {Array.from({ length: 6 }, (_, i) => (
          <span key={i} className={i < value.length ? "filled" : undefined} data-active={i === Math.min(value.length, 5) || undefined}>
            {value[i] ?? ""}
          </span>
        ))}
      </div>
    </div>
  );
}

// The two flows' wording, by full key.
const WORDING = {
  signUp: {
    heading: "signIn.signUp.heading",
    subtitle: "signIn.signUp.subtitle",
    divider: "signIn.signUp.divider",
    togglePrompt: "signIn.signUp.togglePrompt",
    toggleLink: "signIn.signUp.toggleLink",
  },
  signIn: {
    heading: "signIn.signIn.heading",
    subtitle: "signIn.signIn.subtitle",
    divider: "signIn.signIn.divider",
    togglePrompt: "signIn.signIn.togglePrompt",
    toggleLink: "signIn.signIn.toggleLink",
  },
} as const satisfies Record<AuthFlowMode, Record<string, TextKey>>;

// E-mail, then the code, then (for accounts that have one) the second factor. Every step is a
// message to the daemon; nothing here talks to an identity provider.
export function SignInScreen({ mode, now = Date.now }: { mode: "login" | "offline"; now?: () => number }) {
  const send = useSocketSend();
  const { t } = useTranslation();
  const { theme, setTheme } = useTheme();

  const [steps, setSteps] = useState<StepState>(FIRST_STEP);
  const { step, mfaSubmitting } = steps;
  const [flow, setFlow] = useState<AuthFlowMode>("signUp");
  const [deadline, setDeadline] = useState(() => now() + CODE_LIFETIME_MS);
  const [clock, setClock] = useState(now);
  // Each form is checked only when it is submitted.
  const formOptions = { mode: "onSubmit", reValidateMode: "onSubmit" } as const;
  const emailForm = useZodForm(emailFormSchema, { ...formOptions, defaultValues: { email: "" } });
  const otpForm = useZodForm(codeFormSchema, { ...formOptions, defaultValues: { otp: "" } });
  const mfaForm = useZodForm(codeFormSchema, { ...formOptions, defaultValues: { otp: "" } });
  const email = useWatch({ control: emailForm.control, name: "email" });
  const otp = useWatch({ control: otpForm.control, name: "otp" });
  const mfa = useWatch({ control: mfaForm.control, name: "otp" });
  const emailRef = useRef<HTMLInputElement | null>(null);
  const otpRef = useRef<HTMLInputElement | null>(null);
  const mfaRef = useRef<HTMLInputElement | null>(null);
  const emailField = emailForm.register("email");

  const g = gates({ connected: mode === "login", email, otp, mfa, mfaSubmitting });
  // The clock moves with the deadline: left at its last tick, up to a second old, it would show
  // the fresh code's time a second longer ("10:01").
  const restartDeadline = () => {
    const at = now();
    setDeadline(at + CODE_LIFETIME_MS);
    setClock(at);
  };
  const sendIfAllowed = (message: Outgoing) => {
    if (g.canStartAuth) send(message);
  };

  useEffect(() => {
    const timer = setInterval(() => setClock(now()), 1000);
    return () => clearInterval(timer);
  }, [now]);

  // The steps are reduced outside the render as well: two presses in a row both arrive before
  // either one's render, and the second must see the first one's mark.
  const current = useRef(steps);
  const dispatch = (event: StepEvent) => {
    const next = signInStep(current.current, event);
    current.current = next.state;
    setSteps(next.state);
    for (const effect of next.effects) run(effect);
  };
  const pendingMfa = useRef("");
  const run = (effect: StepEffect) => {
    switch (effect) {
      case "clear-code":
        return otpForm.reset();
      case "clear-mfa-code":
        return mfaForm.reset();
      case "send-mfa":
        return sendIfAllowed({ type: "auth:mfa-verify", code: pendingMfa.current });
      case "forget-answers":
        return appStore.update("signIn", { authMfaRequired: false, authOtpSent: false });
      case "restart-deadline":
        return restartDeadline();
      case "clear-email-errors":
        return emailForm.clearErrors();
    }
  };
  // Every answer is an event, the same one twice included.
  useDaemonMessage("auth:otp-sent", () => dispatch({ type: "otp-sent" }));
  useDaemonMessage("auth:mfa-required", () => dispatch({ type: "mfa-required" }));
  useDaemonMessage("auth:error", () => dispatch({ type: "auth-error" }));

  useEffect(() => {
    (step === "email" ? emailRef : step === "otp" ? otpRef : mfaRef).current?.focus();
  }, [step]);

  const sendCode = () => {
    appStore.update("signIn", { authOtpSent: false });
    sendIfAllowed({ type: "auth:otp-send", email: normaliseEmail(emailForm.getValues("email")) });
    restartDeadline();
  };

  const submitEmail = emailForm.handleSubmit(() => {
    if (!g.canSendEmail) return;
    sendCode();
  });

  const submitOtp = otpForm.handleSubmit(({ otp: code }) => {
    if (!g.canVerifyOtp) return;
    sendIfAllowed({ type: "auth:otp-verify", email: normaliseEmail(emailForm.getValues("email")), code });
  });

  const submitMfa = mfaForm.handleSubmit(({ otp: code }) => {
    if (!g.canVerifyMfa) return;
    pendingMfa.current = code;
    dispatch({ type: "mfa-submit" });
  });

  const resend = () => {
    if (!g.canSendEmail) return;
    sendCode();
    otpForm.reset();
    otpRef.current?.focus();
  };

  // "system" shows one of the two; the switch goes to the other one.
  const shown = resolveTheme(theme, typeof matchMedia === "function" && matchMedia("(prefers-color-scheme: dark)").matches);
  const wording = WORDING[flow];
  const remaining = timeRemaining(step, deadline, clock);
  const offline = mode === "offline";

  return (
    <section className="sign-in" data-gate="sign-in" data-mode={mode} data-step={step}>
      <aside className="sign-in-side">
        <div className="mascot" aria-hidden>
          <Sparkles size={24} />
        </div>
        <p className="assistant-name">Corvane</p>
        <p className="pitch">{t("signIn.pitch")}</p>
        <ul className="badges">
          {FEATURES.map((f) => (
            <li key={f}>
              <Badge tone="accent">{f}</Badge>
            </li>
          ))}
        </ul>
      </aside>
      <div className="sign-in-main">
        <IconButton
          className="theme-toggle"
          label={t("signIn.theme")}
          icon={shown === "light" ? <Moon /> : <Sun />}
          onClick={() => setTheme(shown === "light" ? "dark" : "light")}
        />
        <div className="sign-in-card">
          {offline && <p className="offline-note">{t("signIn.offline")}</p>}
          {step === "email" && (
            <>
              <h1>{t(wording.heading)}</h1>
              <p className="subtitle">{t(wording.subtitle)}</p>
              <div className="providers">
                <Button size="lg" disabled={!g.canStartAuth} onClick={() => sendIfAllowed({ type: "auth:google-initiate" })}>
                  {t("signIn.google")}
                </Button>
                <Button size="lg" disabled={!g.canStartAuth} onClick={() => sendIfAllowed({ type: "auth:apple-initiate" })}>
                  {t("signIn.apple")}
                </Button>
              </div>
              <p className="divider">{t(wording.divider)}</p>
              <form onSubmit={(e) => void submitEmail(e)} noValidate>
                <FormField control={emailForm.control} name="email" id="sign-in-email" label={t("signIn.emailLabel")}>
                  <TextInput
                    {...emailField}
                    ref={(el) => {
                      emailField.ref(el);
                      emailRef.current = el;
                    }}
                    type="email"
                    autoComplete="email"
                    leading={<Mail />}
                    disabled={offline}
                  />
                </FormField>
                <Button type="submit" variant="primary" size="lg" disabled={!g.canSendEmail}>
                  {t("signIn.continue")}
                </Button>
              </form>
              <p className="toggle">
                {t(wording.togglePrompt)}{" "}
                <button type="button" className="link" onClick={() => setFlow(flow === "signUp" ? "signIn" : "signUp")}>
                  {t(wording.toggleLink)}
                </button>
              </p>
              {flow === "signUp" && (
                <p className="agreement">
                  {t("signIn.agreement")}{" "}
                  <button type="button" className="link" onClick={() => void openExternal(TERMS_URL)}>
                    {t("signIn.terms")}
                  </button>{" "}
                  {t("signIn.and")}{" "}
                  <button type="button" className="link" onClick={() => void openExternal(PRIVACY_URL)}>
                    {t("signIn.privacy")}
                  </button>
                </p>
              )}
            </>
          )}
          {step === "otp" && (
            <form onSubmit={(e) => void submitOtp(e)} noValidate>
              <h1>{t("signIn.checkEmail")}</h1>
              <p className="step-body">{t("signIn.codeSentTo", { email: normaliseEmail(email) })}</p>
              <p className="expiry" data-remaining={remaining}>
                {t("signIn.codeExpires", { timeRemaining: remaining })}
              </p>
              <CodeField id="sign-in-otp" label={t("signIn.codeLabel")} control={otpForm.control} inputRef={otpRef} />
              <Button type="submit" variant="primary" size="lg" disabled={!g.canVerifyOtp}>
                {t("signIn.verifyCode")}
              </Button>
              <Button size="lg" disabled={!g.canSendEmail} onClick={resend}>
                {t("signIn.resendCode")}
              </Button>
              <div className="step-links">
                <button type="button" className="link" onClick={() => dispatch({ type: "different-email" })}>
                  {t("signIn.differentEmail")}
                </button>
              </div>
            </form>
          )}
          {step === "mfa" && (
            <form onSubmit={(e) => void submitMfa(e)} noValidate>
              <h1>{t("signIn.mfaTitle")}</h1>
              <p className="step-body">{t("signIn.mfaBody")}</p>
              <CodeField id="sign-in-mfa" label={t("signIn.codeLabel")} control={mfaForm.control} inputRef={mfaRef} />
              <Button type="submit" variant="primary" size="lg" disabled={!g.canVerifyMfa}>
                {t("signIn.verify")}
              </Button>
              <div className="step-links">
                <button type="button" className="link" onClick={() => dispatch({ type: "back-to-sign-in" })}>
                  {t("signIn.backToSignIn")}
                </button>
              </div>
            </form>
          )}
        </div>
      </div>
    </section>
  );
}
