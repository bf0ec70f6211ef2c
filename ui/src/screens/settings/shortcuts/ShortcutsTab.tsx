// The Shortcuts tab: each action's binding as four modifier toggles and a key, stored as the
// user's override at every change, with the reference of the context actions below.

import { useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { RotateCcw } from "lucide-react";
import { Button } from "../../../components/Button";
import { Select } from "../../../components/Select";
import { pageBindings, pagePlatform } from "../../../features/desktop/bindingsStore";
import { BINDING_KEYS, KEY_ACTIONS, MODIFIERS, type ActionGroup, type Binding, type KeyAction } from "../../../features/desktop/keyBindings";
import type { TextKey } from "../../../i18n";
import { pagePreferences } from "../../../stores/pageStores";
import { bindingMessage, editorBindings, labelsFor, toggled } from "./editor";
import "../../../i18n/chunkTexts/settings";
import "../../../i18n/chunkTexts/desktop";

const GROUPS: readonly { id: ActionGroup; title: TextKey }[] = [
  { id: "system", title: "settings.shortcuts.system" },
  { id: "general", title: "settings.shortcuts.general" },
  { id: "navigation", title: "settings.shortcuts.navigation" },
];

const KEY_NAMES: Record<string, TextKey> = {
  Enter: "settings.shortcuts.keys.enter",
  Space: "settings.shortcuts.keys.space",
  Tab: "settings.shortcuts.keys.tab",
  Backspace: "settings.shortcuts.keys.backspace",
};

// The stored overrides, read again whenever the preferences change.
function useOverrides(): Record<string, unknown> | null {
  const prefs = pagePreferences();
  const bindings = pageBindings();
  return useSyncExternalStore(bindings.subscribe, () => prefs.get("shortcuts"), () => prefs.get("shortcuts"));
}

function Row({ action, binding, message }: { action: KeyAction; binding: Binding; message: TextKey | null }) {
  const { t } = useTranslation();
  const platform = pagePlatform();
  const labels = labelsFor(platform);
  const store = pageBindings();
  const name = t(action.label);
  const messageId = `shortcut-${action.id}-message`;
  return (
    <div className="settings-row shortcut-row" role="group" aria-label={name} data-action={action.id}>
      <div className="settings-row-text">
        <span className="settings-row-title">{name}</span>
        {message && (
          <span className="settings-row-note shortcut-message" id={messageId} data-message={message}>
            {t(message)}
          </span>
        )}
      </div>
      <div className="settings-row-actions">
        {MODIFIERS.map((m) => (
          <Button
            key={m}
            size="sm"
            variant={binding.modifiers.includes(m) ? "primary" : "secondary"}
            aria-pressed={binding.modifiers.includes(m)}
            onClick={() => void store.update(action.id, toggled(binding, m))}
          >
            {t(labels[m])}
          </Button>
        ))}
        <span className="shortcut-key">
          <span className="settings-row-note" aria-hidden="true">
            {t("settings.shortcuts.key")}
          </span>
          <Select
            aria-label={t("settings.shortcuts.key")}
            value={binding.key || undefined}
            placeholder={t("settings.shortcuts.noKey")}
            aria-describedby={message ? messageId : undefined}
            onValueChange={(key) => void store.update(action.id, { modifiers: binding.modifiers, key })}
            options={BINDING_KEYS.map((k) => ({ value: k, label: KEY_NAMES[k] ? t(KEY_NAMES[k]) : k }))}
          />
        </span>
        <Button size="sm" variant="ghost" icon={<RotateCcw />} onClick={() => void store.reset(action.id)}>
          {t("settings.shortcuts.reset")}
        </Button>
      </div>
    </div>
  );
}

export default function ShortcutsTab() {
  const { t } = useTranslation();
  const platform = pagePlatform();
  const overrides = useOverrides();
  const bindings = editorBindings(overrides, platform);
  const mac = platform === "mac";
  const reference: readonly [string, TextKey][] = [
    [mac ? "⌘ Enter" : "Ctrl+Enter", "settings.shortcuts.save"],
    ["Esc", "settings.shortcuts.cancel"],
    [mac ? "⌘ D" : "Ctrl+D", "settings.shortcuts.duplicate"],
    [mac ? "⌫" : t("settings.shortcuts.keys.delete"), "settings.shortcuts.delete"],
  ];
  return (
    <section className="settings-tab" data-tab="shortcuts">
      <header className="settings-tab-head">
        <h2>{t("settings.shortcuts.title")}</h2>
        <p>{t("settings.shortcuts.subtitle")}</p>
      </header>
      {GROUPS.map((g) => (
        <section key={g.id} className="settings-section" aria-labelledby={`shortcuts-${g.id}`}>
          <h3 className="settings-section-title" id={`shortcuts-${g.id}`}>
            {t(g.title)}
          </h3>
          {KEY_ACTIONS.filter((a) => a.group === g.id).map((a) => (
            <Row key={a.id} action={a} binding={bindings[a.id]} message={bindingMessage(a.id, bindings, platform)} />
          ))}
        </section>
      ))}
      <section className="settings-section" aria-labelledby="shortcuts-reference">
        <h3 className="settings-section-title" id="shortcuts-reference">
          {t("settings.shortcuts.reference")}
        </h3>
        <p className="settings-muted">{t("settings.shortcuts.referenceHint")}</p>
        <h4 className="settings-row-title">{t("settings.shortcuts.actions")}</h4>
        <dl className="shortcut-reference">
          {reference.map(([keys, label]) => (
            <div key={label} className="settings-row">
              <dt>
                <kbd>{keys}</kbd>
              </dt>
              <dd>{t(label)}</dd>
            </div>
          ))}
        </dl>
      </section>
    </section>
  );
}
