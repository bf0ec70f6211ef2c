import { OverlayPlaceholder } from "../OverlayPlaceholder";

export default function HudWindow() {
  return <OverlayPlaceholder role="hud" />;
}
