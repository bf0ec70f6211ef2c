import { OverlayPlaceholder } from "../OverlayPlaceholder";

export default function NotificationWindow() {
  return <OverlayPlaceholder role="notification" />;
}
