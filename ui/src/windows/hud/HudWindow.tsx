import { useTranslation } from "react-i18next";
import { NotBuilt } from "../../screens/placeholder/NotBuilt";

export default function HudWindow() {
  const { t } = useTranslation();
  return (
    <div className="overlay overlay-hud" data-window="hud">
      <NotBuilt title={t("windows.hud")} />
    </div>
  );
}
