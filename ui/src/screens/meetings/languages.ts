import type { TFunction } from "i18next";
import "../../i18n/chunkTexts/recording";

// A language code as its name in the interface's language; "multi" is automatic detection.
export function languageLabel(t: TFunction, code: string, locale: string): string {
  if (code === "multi") return t("recording.autoDetect");
  try {
    return new Intl.DisplayNames([locale], { type: "language" }).of(code) ?? code;
  } catch {
    return code;
  }
}
