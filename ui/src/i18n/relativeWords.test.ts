import { afterEach, describe, expect, it } from "vitest";
import { configureRelativeWords, formatRelativeTime } from "../lib/format/dates";
import { createI18n, loadLanguage, type LanguageCode } from "./index";
import { installRelativeWords } from "./relativeWords";

const NOW = Date.UTC(2026, 11, 18, 12, 0, 0);
const ago = (s: number) => NOW - s * 1000;

async function wordsIn(language: LanguageCode) {
  const i18n = createI18n();
  await loadLanguage(i18n, language);
  await i18n.changeLanguage(language);
  installRelativeWords(i18n);
}

describe("relative times in the interface's language", () => {
  afterEach(() => configureRelativeWords(undefined));

  it.each<[string, number, string, string]>([
    ["29 s", 29, "just now", "gerade eben"],
    ["59 s", 59, "just now", "gerade eben"],
    ["a minute", 60, "1m ago", "vor 1 Min."],
    ["two hours", 7200, "2h ago", "vor 2 Std."],
    ["three days", 3 * 86_400, "3d ago", "vor 3 T."],
    ["two weeks", 14 * 86_400, "2wk ago", "vor 2 Wo."],
    ["two months", 61 * 86_400, "2mo ago", "vor 2 Mon."],
    ["a year", 366 * 86_400, "1yr ago", "vor 1 J."],
    ["the future", -3600, "just now", "gerade eben"],
  ])("%s ago", async (_name, seconds, english, german) => {
    await wordsIn("en-US");
    expect(formatRelativeTime(ago(seconds), NOW)).toBe(english);
    await wordsIn("de");
    expect(formatRelativeTime(ago(seconds), NOW)).toBe(german);
  });

  it.each<[LanguageCode, string, string]>([
    ["es", "hace 3 d", "justo ahora"],
    ["fr", "il y a 3 j", "à l'instant"],
    ["pt-BR", "há 3 d", "agora mesmo"],
    ["hi", "3 दिन पहले", "अभी-अभी"],
  ])("in %s", async (language, days, now) => {
    await wordsIn(language);
    expect([formatRelativeTime(ago(3 * 86_400), NOW), formatRelativeTime(NOW, NOW)]).toEqual([days, now]);
  });
});
