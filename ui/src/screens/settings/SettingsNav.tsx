// The settings groups and tabs, shown in the sidebar in place of the panel list.

import { useTranslation } from "react-i18next";
import { SETTINGS_GROUPS } from "./nav";

export function SettingsNav({ group, tab, onChoose }: { group: string; tab: string; onChoose(group: string, tab: string): void }) {
  const { t } = useTranslation();
  return (
    <div className="settings-nav" role="navigation" aria-label={t("settings.tabsLabel")}>
      {SETTINGS_GROUPS.map((g) => (
        <div key={g.id} className="settings-nav-group" data-group={g.id}>
          <h2 className="settings-nav-heading" id={`settings-group-${g.id}`}>
            {t(g.heading)}
          </h2>
          <ul aria-labelledby={`settings-group-${g.id}`}>
            {g.tabs.map((entry) => (
              <li key={entry.id}>
                <button
                  type="button"
                  className="nav-entry settings-nav-entry"
                  data-tab={`${g.id}:${entry.id}`}
                  aria-current={g.id === group && entry.id === tab ? "page" : undefined}
                  onClick={() => onChoose(g.id, entry.id)}
                >
                  {t(entry.label)}
                </button>
              </li>
            ))}
          </ul>
        </div>
      ))}
    </div>
  );
}
