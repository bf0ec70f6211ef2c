import { useTranslation } from "react-i18next";
import { NotBuilt } from "../screens/placeholder/NotBuilt";

// An overlay window whose own screens come later: it shows its role and says it is not built yet.
export function OverlayPlaceholder({ role }: { role: "hud" | "pill" | "notification" }) {
  const { t } = useTranslation();
  return (
    <div className={`overlay overlay-${role}`} data-window={role}>
      <NotBuilt title={t(`windows.${role}`)} />
    </div>
  );
}
