import { useEffect, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Moon, Sun } from "lucide-react";
import { appStore, useAppStore } from "../../stores/appStore";
import type { AppState } from "../../stores/appState";
import { useSocketSend } from "../../daemon/SocketSendContext";
import type { TextKey } from "../../i18n";
import type { Outgoing } from "../../daemon/messages";
import { openExternal } from "../../lib/links";
import { useTheme } from "../../components/theme";
import { codeInput, codeProblem, CODE_LIFETIME_MS, emailProblem, gates, normaliseEmail, timeRemaining, type AuthFlowMode, type EmailStep } from "./rules";

export const TERMS_URL = "https://corvane.com/terms";
export const PRIVACY_URL = "https://corvane.com/privacy";
const FEATURES = ["Deal Intel", "Reply Agent", "Scheduler", "Notetaker", "Pipeline AI"];

const selectOtpSent = (s: AppState) => s.authOtpSent;
const selectMfaRequired = (s: AppState) => s.authMfaRequired;
const selectAuthError = (s: AppState) => s.authError;

function CodeField({ id, label, value, onChange, error, inputRef }: {
  id: string;
  label: string;
  value: string;
  onChange(v: string): void;
  error: string | null;
  inputRef: React.RefObject<HTMLInputElement | null>;
}) {
  return (
    <div className="field code-field">
      <label htmlFor={id}>{label}</label>
      <input
        ref={inputRef}
        id={id}
        name={id}
        inputMode="numeric"
        autoComplete="one-time-code"
        maxLength={6}
        value={value}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? `${id}-error` : undefined}
        onChange={(e) => onChange(codeInput(e.target.value))}
      />
      <div className="code-boxes" aria-hidden>
        {Array.from({ length: 6 }, (_, i) => (
          <span key={i} className={i < value.length ? "filled" : undefined}>
            {value[i] ?? ""}
          </span>
        ))}
      </div>
      {error && (
        <p id={`${id}-error`} className="field-error" role="alert">
          {error}
        </p>
      )}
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
  const otpSent = useAppStore(selectOtpSent);
  const mfaRequired = useAppStore(selectMfaRequired);
  const authError = useAppStore(selectAuthError);

  const [step, setStep] = useState<EmailStep>("email");
  const [flow, setFlow] = useState<AuthFlowMode>("signUp");
  const [email, setEmail] = useState("");
  const [otp, setOtp] = useState("");
  const [mfa, setMfa] = useState("");
  const [mfaSubmitting, setMfaSubmitting] = useState(false);
  const [deadline, setDeadline] = useState(() => now() + CODE_LIFETIME_MS);
  const [clock, setClock] = useState(now);
  const [errors, setErrors] = useState<{ email: string | null; otp: string | null; mfa: string | null }>({ email: null, otp: null, mfa: null });
  const emailRef = useRef<HTMLInputElement>(null);
  const otpRef = useRef<HTMLInputElement>(null);
  const mfaRef = useRef<HTMLInputElement>(null);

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

  useEffect(() => {
    if (otpSent && step === "email") {
      setStep("otp");
      setOtp("");
    }
    // Only the arrival of the answer moves the step, not the step change itself.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [otpSent]);

  useEffect(() => {
    if (mfaRequired && step !== "mfa") {
      setStep("mfa");
      setMfa("");
      setMfaSubmitting(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [mfaRequired]);

  useEffect(() => {
    if (authError && step === "mfa") setMfaSubmitting(false);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [authError]);

  useEffect(() => {
    (step === "email" ? emailRef : step === "otp" ? otpRef : mfaRef).current?.focus();
  }, [step]);

  const sendCode = () => {
    appStore.update("signIn", { authOtpSent: false });
    sendIfAllowed({ type: "auth:otp-send", email: normaliseEmail(email) });
    restartDeadline();
  };

  const submitEmail = (e: FormEvent) => {
    e.preventDefault();
    const problem = emailProblem(email);
    setErrors((x) => ({ ...x, email: problem && t(problem) }));
    if (problem || !g.canSendEmail) return;
    sendCode();
  };

  const submitOtp = (e: FormEvent) => {
    e.preventDefault();
    const problem = codeProblem(otp);
    setErrors((x) => ({ ...x, otp: problem && t(problem) }));
    if (problem || !g.canVerifyOtp) return;
    sendIfAllowed({ type: "auth:otp-verify", email: normaliseEmail(email), code: otp });
  };

  const submitMfa = (e: FormEvent) => {
    e.preventDefault();
    const problem = codeProblem(mfa);
    setErrors((x) => ({ ...x, mfa: problem && t(problem) }));
    if (problem || !g.canVerifyMfa) return;
    setMfaSubmitting(true);
    sendIfAllowed({ type: "auth:mfa-verify", code: mfa });
  };

  const resend = () => {
    if (!g.canSendEmail) return;
    sendCode();
    setOtp("");
    otpRef.current?.focus();
  };

  const backToEmail = (restart: boolean) => {
    appStore.update("signIn", { authMfaRequired: false, authOtpSent: false });
    setStep("email");
    if (restart) restartDeadline();
    setMfaSubmitting(false);
    setOtp("");
    setMfa("");
    setErrors({ email: null, otp: null, mfa: null });
  };

  const wording = WORDING[flow];
  const remaining = timeRemaining(step, deadline, clock);
  const offline = mode === "offline";

  return (
    <section className="sign-in" data-gate="sign-in" data-mode={mode} data-step={step}>
      <button
        type="button"
        className="theme-toggle"
        aria-label={t("signIn.theme")}
        onClick={() => setTheme(theme === "light" ? "dark" : "light")}
      >
        {theme === "light" ? <Moon size={16} /> : <Sun size={16} />}
      </button>
      <aside className="sign-in-side">
        <div className="mascot" aria-hidden>
          ◆
        </div>
        <p className="assistant-name">Corvane</p>
        <p className="pitch">{t("signIn.pitch")}</p>
        <ul className="badges">
          {FEATURES.map((f) => (
            <li key={f}>{f}</li>
          ))}
        </ul>
      </aside>
      <div className="sign-in-main">
        {offline && <p className="offline-note">{t("signIn.offline")}</p>}
        {step === "email" && (
          <>
            <h1>{t(wording.heading)}</h1>
            <p className="subtitle">{t(wording.subtitle)}</p>
            <div className="providers">
              <button type="button" disabled={!g.canStartAuth} onClick={() => sendIfAllowed({ type: "auth:google-initiate" })}>
                {t("signIn.google")}
              </button>
              <button type="button" disabled={!g.canStartAuth} onClick={() => sendIfAllowed({ type: "auth:apple-initiate" })}>
                {t("signIn.apple")}
              </button>
            </div>
            <p className="divider">{t(wording.divider)}</p>
            <form onSubmit={submitEmail} noValidate>
              <div className="field">
                <label htmlFor="sign-in-email">{t("signIn.emailLabel")}</label>
                <input
                  ref={emailRef}
                  id="sign-in-email"
                  type="email"
                  autoComplete="email"
                  value={email}
                  disabled={offline}
                  aria-invalid={errors.email ? true : undefined}
                  onChange={(e) => setEmail(e.target.value)}
                />
                {errors.email && (
                  <p className="field-error" role="alert">
                    {errors.email}
                  </p>
                )}
              </div>
              <button type="submit" disabled={!g.canSendEmail}>
                {t("signIn.continue")}
              </button>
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
          <form onSubmit={submitOtp} noValidate>
            <h1>{t("signIn.checkEmail")}</h1>
            <p>{t("signIn.codeSentTo", { email: normaliseEmail(email) })}</p>
            <p className="expiry" data-remaining={remaining}>
              {t("signIn.codeExpires", { timeRemaining: remaining })}
            </p>
            <CodeField id="sign-in-otp" label={t("signIn.codeLabel")} value={otp} onChange={setOtp} error={errors.otp} inputRef={otpRef} />
            <button type="submit" disabled={!g.canVerifyOtp}>
              {t("signIn.verifyCode")}
            </button>
            <button type="button" disabled={!g.canSendEmail} onClick={resend}>
              {t("signIn.resendCode")}
            </button>
            <button type="button" className="link" onClick={() => backToEmail(true)}>
              {t("signIn.differentEmail")}
            </button>
          </form>
        )}
        {step === "mfa" && (
          <form onSubmit={submitMfa} noValidate>
            <h1>{t("signIn.mfaTitle")}</h1>
            <p>{t("signIn.mfaBody")}</p>
            <CodeField id="sign-in-mfa" label={t("signIn.codeLabel")} value={mfa} onChange={setMfa} error={errors.mfa} inputRef={mfaRef} />
            <button type="submit" disabled={!g.canVerifyMfa}>
              {t("signIn.verify")}
            </button>
            <button type="button" className="link" onClick={() => backToEmail(false)}>
              {t("signIn.backToSignIn")}
            </button>
          </form>
        )}
      </div>
    </section>
  );
}
