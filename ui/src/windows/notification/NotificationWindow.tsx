import { useTranslation } from "react-i18next";
import { NotBuilt } from "../../screens/placeholder/NotBuilt";

export default function NotificationWindow() {
  const { t } = useTranslation();
  return (
    <div className="overlay overlay-notification" data-window="notification">
      <NotBuilt title={t("windows.notification")} />
    </div>
  );
}
