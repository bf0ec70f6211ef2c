import { StrictMode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { nativeLabel, shell } from "../shell";
import { FALLBACK_LANGUAGE, i18n } from "../i18n";
import { installRelativeWords } from "../i18n/relativeWords";
import { initializeLanguage } from "../stores/language";
import { configureFormatters } from "../lib/format";
import { setReportedWindow, startReporter } from "../lib/reporting";
import { startPerformanceReporting } from "../lib/reporting/performance";
import { startupMark } from "../lib/startupMarks";
import { frameStore } from "../stores/frameStore";
import { bootSplashLanguage, keepBootSpinnerTurn, pageStorage, rememberBootSplash } from "./bootSplash";
import { pagePreferences } from "../stores/pageStores";
import { DEFAULT_REGIONAL } from "../stores/regional";
import { roleOf } from "./role";
import { WindowRoot } from "./WindowRoot";
import { wait } from "../lib/wait";

declare global {
  var __CORVANE_HUD_ROOT__: Root | undefined;
}



// A page whose static splash spoke another language than the fallback (en-US, which the page
// starts in) renders first once its own language is decided (the stored choice, else the
// system's: a bridge call or two, and the language's chunk), so that it never shows en-US texts
// over a splash in the user's language; but not later than this, so a bridge that does not answer
// leaves the page in the fallback rather than at the splash. An en-US page renders at once (the
// wait cost about 40 ms) and changes language, should the choice differ, when it arrives.
export const LANGUAGE_WAIT_MS = 1000;

// The static splash of the next start says what this one's loading splash says, in its language.
function rememberSplashText(code: string): void {
  rememberBootSplash(pageStorage(), { lang: code, text: i18n.getFixedT(code)("common.loading") });
}

export function boot(): void {
  startupMark("boot");
  const prefs = pagePreferences();
  const language = initializeLanguage(i18n, prefs, () => shell().facilities.locale());
  void startReporter({ endpoint: __CRASH_ENDPOINT__, release: __RELEASE__, environment: "production" });
  const role = roleOf(nativeLabel(), location.search);
  if (role === "main") {
    void language.then((code) => {
      rememberSplashText(code);
      i18n.on("languageChanged", rememberSplashText);
    });
  }
  if (role) {
    setReportedWindow(role);
    startPerformanceReporting(role);
  }
  configureFormatters(() => ({ ...DEFAULT_REGIONAL, ...(prefs.get("regional") ?? {}) }));
  installRelativeWords(i18n);
  // A page the browser tests seeded loads the harness first; no other page fetches its code.
  const seeded = __WITH_HARNESS__ && typeof window !== "undefined" && window.__CORVANE_HARNESS__ ? import("./harness").then((m) => m.applyHarnessSeed(frameStore)) : undefined;

  const container = document.getElementById("root");
  if (!container) throw new Error("Missing #root container");
  if (role) document.documentElement.dataset.role = role;
  keepBootSpinnerTurn(document);
  // A second run of the script in the same page reuses the root it made the first time.
  const root = (globalThis.__CORVANE_HUD_ROOT__ ??= createRoot(container));
  const render = () => {
    startupMark("render");
    root.render(
      <StrictMode>
        <WindowRoot role={role} />
      </StrictMode>,
    );
  };
  const languageOrLate =
    bootSplashLanguage(pageStorage(), navigator.language) === FALLBACK_LANGUAGE
      ? undefined
      : Promise.race([language, wait(LANGUAGE_WAIT_MS)]);
  if (!languageOrLate && !seeded) render();
  else void Promise.all([languageOrLate, seeded]).then(render);
}
