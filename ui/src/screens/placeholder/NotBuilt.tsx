import type { ReactNode } from "react";
import type { TextKey } from "../../i18n";
import { useTranslation } from "react-i18next";
import { useParams } from "react-router";
import { Construction, Sparkles } from "lucide-react";
import { EmptyState } from "../../components/EmptyState";
import { PageHeader } from "../../components/PageHeader";
import "./placeholder.css";

// Stands where a screen of a later release will be, and says so. `actions` are the screen's own
// buttons that already work (the Meetings screen's "Start Recording").
export function NotBuilt({ titleKey, title, actions }: { titleKey?: TextKey; title?: string; actions?: ReactNode }) {
  const { t } = useTranslation();
  const { id } = useParams();
  const name = title ?? (titleKey ? t(titleKey) : "");
  return (
    <section className="screen not-built" data-screen={titleKey ?? title}>
      <PageHeader title={name} description={id !== undefined ? <span className="record-id">{id}</span> : undefined} actions={actions} />
      <div className="screen-body">
        <EmptyState icon={<Construction />} title={t("screens.notBuilt", { screen: name })} />
      </div>
    </section>
  );
}

export function ComingSoonView({ titleKey }: { titleKey: TextKey }) {
  const { t } = useTranslation();
  const title = t(titleKey);
  return (
    <section className="screen coming-soon" data-screen="coming-soon">
      <PageHeader title={title} />
      <div className="screen-body">
        <EmptyState icon={<Sparkles />} title={t("screens.comingSoon")} />
      </div>
    </section>
  );
}
