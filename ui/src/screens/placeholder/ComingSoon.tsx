import type { TextKey } from "../../i18n";
import { useTranslation } from "react-i18next";
import { Sparkles } from "lucide-react";
import { EmptyState } from "../../components/EmptyState";
import { PageHeader } from "../../components/PageHeader";
import "./placeholder.css";

// Stands where a screen of a later release will be, and says so.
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
