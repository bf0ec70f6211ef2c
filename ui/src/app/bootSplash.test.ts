// @vitest-environment jsdom
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import enUS from "../i18n/locales/en-US";
import {
  applyBootSplash,
  BOOT_SPLASH_KEY,
  bootSplashLanguage,
  bootSplashText,
  rememberBootSplash,
  rememberedBootSplash,
  type BootEnvironment,
} from "./bootSplash";

const builtIn = { lang: "en-US", text: "Loading..." };
const german = { lang: "de", text: "Wird geladen..." };

// The body of the page as it is written, static splash and all.
const pageBody = () => {
  const html = readFileSync(join(__dirname, "../../index.html"), "utf8");
  return html
    .slice(html.indexOf("<body>") + 6, html.indexOf("</body>"))
    .replace(/<script[^>]*><\/script>/g, "")
    .replace("<p data-boot-splash-text></p>", `<p data-boot-splash-text>${enUS.common.loading}</p>`);
};

function environment(overrides: Partial<BootEnvironment> = {}): BootEnvironment {
  return { label: "main", search: "", storage: localStorage, systemDark: false, browserLanguage: "en-US", ...overrides };
}

const splashLine = () => document.querySelector<HTMLElement>("[data-boot-splash-text]")!;

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute("data-role");
  document.documentElement.removeAttribute("class");
  document.body.innerHTML = pageBody();
});

describe("the static splash's text", () => {
  it.each([
    ["what the last start showed, whatever the browser says", german, "en-US", german],
    ["the built-in text on a first start in en-US", null, "en-US", builtIn],
    ["the built-in text for an English the page does not have", null, "en-GB", builtIn],
    ["the built-in text for a language the page does not have", null, "ja-JP", builtIn],
    ["nothing on a first start in German", null, "de-AT", null],
    ["nothing on a first start in Hindi", null, "hi", null],
  ])("is %s", (_, remembered, browser, expected) => {
    expect(bootSplashText(remembered, browser, builtIn)).toEqual(expected);
  });

  it("is remembered for the next start and read back", () => {
    rememberBootSplash(localStorage, german);
    expect(rememberedBootSplash(localStorage)).toEqual(german);
  });

  it.each([
    ["no JSON", "{"],
    ["no object", '"de"'],
    ["an empty text", JSON.stringify({ lang: "de", text: "" })],
    ["a text that is no string", JSON.stringify({ lang: "de", text: 3 })],
  ])("is not taken from a stored value with %s", (_, stored) => {
    localStorage.setItem(BOOT_SPLASH_KEY, stored);
    expect(rememberedBootSplash(localStorage)).toBeNull();
  });

  it("is not taken from a storage that throws", () => {
    const broken = { getItem: () => { throw new Error("denied"); }, setItem: () => { throw new Error("denied"); } };
    expect(() => rememberBootSplash(broken, german)).not.toThrow();
    expect(rememberedBootSplash(broken)).toBeNull();
  });
});

describe("the static splash's language", () => {
  it.each([
    ["the remembered one", german, "en-US", "de"],
    ["the browser's by the page's rule on a first start", null, "es-MX", "es"],
    ["en-US for a browser language the page does not have", null, "ja-JP", "en-US"],
  ])("is %s", (_, remembered, browser, expected) => {
    if (remembered) rememberBootSplash(localStorage, remembered);
    expect(bootSplashLanguage(localStorage, browser)).toBe(expected);
  });
});

describe("the page before its first paint", () => {
  it.each([
    ["the main window", "main", "", "main"],
    ["an overlay", "hud", "", "hud"],
    ["a page outside the program", "", "", "main"],
    ["an overlay's page outside the program", "", "?window=pill", "pill"],
  ])("marks the role of %s", (_, label, search, role) => {
    applyBootSplash(document, environment({ label, search }));
    expect(document.documentElement.dataset.role).toBe(role);
  });

  it("marks nothing for a label that is no role", () => {
    applyBootSplash(document, environment({ label: "settings" }));
    expect(document.documentElement.dataset.role).toBeUndefined();
    expect(document.documentElement.className).toBe("");
  });

  it.each([
    ["dark by default", null, false, "dark"],
    ["the stored light theme", "light", true, "light"],
    ["the system's dark for the system theme", "system", true, "dark"],
    ["the system's light for the system theme", "system", false, "light"],
    ["dark for a stored value that is no theme", "blue", false, "dark"],
  ])("sets the theme: %s", (_, stored, systemDark, expected) => {
    if (stored) localStorage.setItem("corvane-ui-theme", stored);
    applyBootSplash(document, environment({ systemDark }));
    expect(document.documentElement.className).toBe(expected);
  });

  it("writes the remembered text into the splash, in its language", () => {
    rememberBootSplash(localStorage, german);
    applyBootSplash(document, environment());
    expect(splashLine().textContent).toBe(german.text);
    expect(splashLine().lang).toBe("de");
    expect(splashLine().dataset.pending).toBeUndefined();
  });

  it("keeps the built-in en-US text on a first start in en-US", () => {
    applyBootSplash(document, environment());
    expect(splashLine().textContent).toBe(enUS.common.loading);
    expect(splashLine().dataset.pending).toBeUndefined();
  });

  it("holds the text back on a first start in another language", () => {
    applyBootSplash(document, environment({ browserLanguage: "fr-FR" }));
    expect(splashLine().dataset.pending).toBe("");
  });

  it("leaves an overlay's copy of the splash alone", () => {
    rememberBootSplash(localStorage, german);
    applyBootSplash(document, environment({ label: "notification" }));
    expect(splashLine().textContent).toBe(enUS.common.loading);
  });
});
