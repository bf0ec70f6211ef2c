import { StrictMode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { nativeLabel, shell } from "../shell";
import { i18n, initializeLanguage } from "../i18n";
import { configureFormatters, type RegionalPreferences } from "../lib/format";
import { startReporter } from "../lib/reporting";
import { startPerformanceReporting } from "../lib/reporting/performance";
import { startupMark } from "../lib/startupMarks";
import { appStore } from "../stores/appStore";
import { applyHarnessSeed } from "./harness";
import { pagePreferences } from "./pageStores";
import { roleOf } from "./role";
import { WindowRoot } from "./WindowRoot";

declare global {
  var __CORVANE_HUD_ROOT__: Root | undefined;
}

export const DEFAULT_REGIONAL: Required<RegionalPreferences> = {
  locale: "en-US",
  language: "en-US",
  country: "US",
  dateFormat: "MM/DD/YYYY",
  firstDay: "sunday",
  timeFormat: "12h",
  numberFormat: "1,234.56",
  currency: "USD",
  currencyPosition: "before",
};


export function boot(): void {
  startupMark("boot");
  const prefs = pagePreferences();
  void initializeLanguage(i18n, prefs, () => shell().facilities.locale());
  void startReporter({ endpoint: __CRASH_ENDPOINT__, release: __RELEASE__, environment: "production" });
  const role = roleOf(nativeLabel(), location.search);
  if (role) startPerformanceReporting(role);
  configureFormatters(() => ({ ...DEFAULT_REGIONAL, ...(prefs.get("regional") ?? {}) }));
  const seeded = applyHarnessSeed(appStore);

  const container = document.getElementById("root");
  if (!container) throw new Error("Missing #root container");
  if (role) document.documentElement.dataset.role = role;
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
  if (seeded) void seeded.then(render);
  else render();
}
