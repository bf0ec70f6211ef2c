import { OverlayPlaceholder } from "../OverlayPlaceholder";

export default function PillWindow() {
  return <OverlayPlaceholder role="pill" />;
}
