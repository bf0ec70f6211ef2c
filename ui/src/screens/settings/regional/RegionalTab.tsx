// The Regional tab: language, country, date and number formats. Each choice is kept at once and
// written to the profile so the user's other installations start from it.

import { useCallback, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { useQueryClient } from "@tanstack/react-query";
import { useMe } from "../../../api/account";
import { ErrorState } from "../../../components/ErrorState";
import { captureError } from "../../../lib/reporting";
import { Field } from "../../../components/Field";
import { Select } from "../../../components/Select";
import { isLanguageCode, type TextKey } from "../../../i18n";
import { switchLanguage } from "../../../stores/language";
import type { RegionalPreferences } from "../../../lib/format";
import { pagePreferences, pageRegional } from "../../../stores/pageStores";
import { DEFAULT_REGIONAL, REGIONAL_CHOICES } from "../../../stores/regional";
import { countryOptions, CURRENCIES, languageOptions } from "./choices";
import "../../../i18n/chunkTexts/settings";

type RegionalField = keyof RegionalPreferences;

const LABELLED: Partial<Record<RegionalField, Record<string, TextKey>>> = {
  firstDay: { sunday: "settings.regional.sunday", monday: "settings.regional.monday", saturday: "settings.regional.saturday" },
  timeFormat: { "12h": "settings.regional.hours12", "24h": "settings.regional.hours24" },
  currencyPosition: { before: "settings.regional.before", after: "settings.regional.after" },
};

const SECTIONS: readonly { title: TextKey; fields: readonly [RegionalField, TextKey][] }[] = [
  {
    title: "settings.regional.locale",
    fields: [
      ["language", "settings.regional.language"],
      ["country", "settings.regional.country"],
    ],
  },
  {
    title: "settings.regional.dateTime",
    fields: [
      ["dateFormat", "settings.regional.dateFormat"],
      ["firstDay", "settings.regional.firstDay"],
      ["timeFormat", "settings.regional.timeFormat"],
    ],
  },
  {
    title: "settings.regional.numbers",
    fields: [
      ["numberFormat", "settings.regional.numberFormat"],
      ["currency", "settings.regional.currency"],
      ["currencyPosition", "settings.regional.currencyPosition"],
    ],
  },
];

function useRegional(): RegionalPreferences | null {
  const prefs = pagePreferences();
  const subscribe = useCallback(
    (listener: () => void) => {
      void prefs.initialize().then(listener);
      return prefs.subscribe(listener);
    },
    [prefs],
  );
  const stored = useSyncExternalStore(
    subscribe,
    () => prefs.get("regional"),
    () => prefs.get("regional"),
  );
  return stored;
}

export default function RegionalTab() {
  const { t, i18n } = useTranslation();
  const queries = useQueryClient();
  const stored = useRegional();
  // Where the preferences name no language the interface follows the system's: show that one.
  const shown = isLanguageCode(i18n.language) ? i18n.language : DEFAULT_REGIONAL.language;
  const regional: Required<RegionalPreferences> = { ...DEFAULT_REGIONAL, language: shown, ...(stored ?? {}) };
  // The write sends the profile's whole config back: without the profile it could not, and the
  // tab says why its choices wait.
  const me = useMe();
  const ready = me.data !== undefined;

  const options = (field: RegionalField): { value: string; label: string }[] => {
    if (field === "language") return languageOptions(i18n.language);
    if (field === "country") return countryOptions(i18n.language);
    if (field === "currency") return CURRENCIES.map(([value, label]) => ({ value, label }));
    const labels = LABELLED[field];
    const choices = REGIONAL_CHOICES[field as keyof typeof REGIONAL_CHOICES] as readonly string[];
    return choices.map((value) => ({ value, label: labels?.[value] ? t(labels[value]) : value }));
  };

  const choose = async (field: RegionalField, value: string) => {
    const sync = pageRegional(queries);
    if (field === "language") {
      if (!isLanguageCode(value)) return;
      await switchLanguage(i18n, pagePreferences(), value);
      return sync.update({ language: value, locale: value });
    }
    return sync.update({ [field]: value });
  };

  return (
    <section className="settings-tab" data-tab="regional">
      <header className="settings-tab-head">
        <h2>{t("settings.regional.title")}</h2>
        <p>{t("settings.regional.subtitle")}</p>
      </header>
      {!ready &&
        (me.isError ? (
          <ErrorState title={t("settings.loadFailed")} onRetry={() => void me.refetch()} retrying={me.isFetching} />
        ) : (
          <p className="settings-row-note" role="status">
            {t("settings.regional.waitingForProfile")}
          </p>
        ))}
      {SECTIONS.map((section) => (
        <fieldset key={section.title} className="settings-section">
          <legend className="settings-section-title">{t(section.title)}</legend>
          {section.fields.map(([field, label]) => (
            <Field key={field} label={t(label)} disabled={!ready}>
              <Select value={String(regional[field])} onValueChange={(v) => void choose(field, v).catch((e: unknown) => captureError(e, { source: "regional" }, { message: "regional choice failed" }))} options={options(field)} />
            </Field>
          ))}
        </fieldset>
      ))}
    </section>
  );
}
