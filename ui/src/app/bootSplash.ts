// The splash that index.html itself carries for "main", so that the window shows the start-up
// splash as soon as the page's markup and stylesheet have arrived, instead of after the entry
// script (a few hundred kilobytes) has been fetched, parsed and run. A small classic script right
// after that markup (bootSplashScript.ts, built into the page by vite/bootSplashPlugin.ts) runs
// before the first paint: it marks the window's role and theme on the document, which the
// stylesheet reads (the splash shows only in "main"), and chooses the splash's text. React's first
// render then replaces it with the same splash, in the same place, its spinner at the same turn.

import { chooseLanguage, FALLBACK_LANGUAGE } from "../i18n/languages";
import { roleOf } from "./role";
import { DEFAULT_THEME, resolveTheme, storedTheme, THEME_KEY } from "../components/themeRule";

// The text the last start showed in its language, kept for the next start's first paint.
export const BOOT_SPLASH_KEY = "corvane-ui-boot-splash";

export interface SplashText {
  lang: string;
  text: string;
}

type Store = Pick<Storage, "getItem" | "setItem">;

// The page's local storage, or none where reading it is refused.
export function pageStorage(): Storage | undefined {
  try {
    return localStorage;
  } catch {
    return undefined;
  }
}

export function rememberBootSplash(storage: Store | undefined, splash: SplashText): void {
  try {
    storage?.setItem(BOOT_SPLASH_KEY, JSON.stringify(splash));
  } catch {
    // Without storage the next start shows the built-in text or none.
  }
}

export function rememberedBootSplash(storage: Store | undefined): SplashText | null {
  try {
    const value: unknown = JSON.parse(storage?.getItem(BOOT_SPLASH_KEY) ?? "null");
    if (typeof value !== "object" || value === null) return null;
    const { lang, text } = value as Record<string, unknown>;
    return typeof lang === "string" && typeof text === "string" && text !== "" ? { lang, text } : null;
  } catch {
    return null;
  }
}

// What the static splash says: what the last start said, in its language; else, on a first start,
// the built-in en-US text when the browser's language gives en-US; else nothing (the spinner alone,
// its line kept so that nothing moves when React adds the text). Never a text in a language the
// page is not going to show.
export function bootSplashText(
  remembered: SplashText | null,
  browserLanguage: string | undefined,
  builtIn: SplashText,
): SplashText | null {
  if (remembered) return remembered;
  return chooseLanguage(undefined, browserLanguage) === FALLBACK_LANGUAGE ? builtIn : null;
}

// The language the static splash spoke in, or would have: the page's first render waits for its
// own choice only when that is not the fallback's, since the page starts in the fallback.
export function bootSplashLanguage(storage: Store | undefined, browserLanguage: string | undefined): string {
  return rememberedBootSplash(storage)?.lang ?? chooseLanguage(undefined, browserLanguage);
}

export interface BootEnvironment {
  label: string; // the native window's label, "" outside the program
  search: string;
  storage: Store | undefined;
  systemDark: boolean;
  browserLanguage: string | undefined;
}

export function applyBootSplash(doc: Document, env: BootEnvironment): void {
  const role = roleOf(env.label, env.search);
  if (!role) return;
  const root = doc.documentElement;
  root.dataset.role = role;
  root.classList.add(resolveTheme(storedTheme(env.storage, THEME_KEY, DEFAULT_THEME), env.systemDark));
  if (role !== "main") return;
  const line = doc.querySelector<HTMLElement>("[data-boot-splash-text]");
  if (!line) return;
  const chosen = bootSplashText(rememberedBootSplash(env.storage), env.browserLanguage, {
    lang: FALLBACK_LANGUAGE,
    text: line.textContent ?? "",
  });
  if (chosen) {
    line.textContent = chosen.text;
    line.lang = chosen.lang;
  } else {
    line.dataset.pending = "";
  }
}

// React's spinner is a new element whose turn would start again from the top; it takes over the
// static one's start instead, on the same timeline, so the hand-over does not show.
let staticSpinnerStart: CSSNumberish | null = null;

export function keepBootSpinnerTurn(doc: Document): void {
  const spinner = doc.querySelector<HTMLElement>("[data-boot-splash] .spinner");
  staticSpinnerStart = spinner?.getAnimations?.()[0]?.startTime ?? null;
}

export function continueBootSpinner(spinner: HTMLElement | null): void {
  if (!spinner || staticSpinnerStart === null) return;
  const turn = spinner.getAnimations?.()[0];
  if (turn) turn.startTime = staticSpinnerStart;
}
