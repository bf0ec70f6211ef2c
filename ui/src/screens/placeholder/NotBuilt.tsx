import type { TextKey } from "../../i18n";
import { useTranslation } from "react-i18next";
import { useParams } from "react-router";

// Stands where a screen of a later release will be, and says so.
export function NotBuilt({ titleKey, title }: { titleKey?: TextKey; title?: string }) {
  const { t } = useTranslation();
  const { id } = useParams();
  const name = title ?? (titleKey ? t(titleKey) : "");
  return (
    <section className="screen not-built" data-screen={titleKey ?? title}>
      <h1>{name}</h1>
      {id !== undefined && <p className="record-id">{id}</p>}
      <p>{t("screens.notBuilt", { screen: name })}</p>
    </section>
  );
}

export function ComingSoonView({ titleKey }: { titleKey: TextKey }) {
  const { t } = useTranslation();
  const title = t(titleKey);
  return (
    <section className="screen coming-soon" data-screen="coming-soon">
      <h1>{title}</h1>
      <p>{t("screens.comingSoon")}</p>
    </section>
  );
}
