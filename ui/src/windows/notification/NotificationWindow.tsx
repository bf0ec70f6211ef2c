import { useEffect, useSyncExternalStore } from "react";
import { notificationInbox, startNotificationWindow } from "../../daemon/wiring";
import { OverlayPlaceholder } from "../OverlayPlaceholder";

export default function NotificationWindow() {
  useEffect(() => startNotificationWindow().stop, []);
  const popups = useSyncExternalStore(notificationInbox.subscribe, notificationInbox.list, notificationInbox.list);
  return (
    <div data-popups={popups.length}>
      <OverlayPlaceholder role="notification" />
    </div>
  );
}
