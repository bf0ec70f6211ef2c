import { useTranslation } from "react-i18next";
import { NotBuilt } from "../../screens/placeholder/NotBuilt";

export default function PillWindow() {
  const { t } = useTranslation();
  return (
    <div className="overlay overlay-pill" data-window="pill">
      <NotBuilt title={t("windows.pill")} />
    </div>
  );
}
