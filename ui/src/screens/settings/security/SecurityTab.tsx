import { useTranslation } from "react-i18next";
import "../../../i18n/chunkTexts/security";
import { PageHeader } from "../../../components/PageHeader";
import { PasskeysSection } from "./PasskeysSection";
import { SessionsSection } from "./SessionsSection";
import { TwoFactorSection } from "./TwoFactorSection";
import "./security.css";

export function SecurityTab() {
  const { t } = useTranslation();
  return (
    <div className="security-tab">
      <PageHeader title={t("security.title")} description={t("security.subtitle")} />
      <TwoFactorSection />
      <PasskeysSection />
      <SessionsSection />
    </div>
  );
}

export default SecurityTab;
