// The words of relative times ("3d ago", "just now") in the interface's language, installed into
// the formatting library, which cannot read the texts itself.

import type { i18n as I18n } from "i18next";
import { configureRelativeWords, type RelativeUnit } from "../lib/format/dates";

const AGO = {
  yr: "common.ago.yr",
  mo: "common.ago.mo",
  wk: "common.ago.wk",
  d: "common.ago.d",
  h: "common.ago.h",
  m: "common.ago.m",
} as const satisfies Record<RelativeUnit, string>;

export function installRelativeWords(instance: I18n): void {
  configureRelativeWords((r) => (r ? instance.t(AGO[r.unit], { count: r.count }) : instance.t("common.justNow")));
}
