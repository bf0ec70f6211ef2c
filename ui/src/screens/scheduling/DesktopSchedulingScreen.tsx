import { NotBuilt } from "../placeholder/NotBuilt";

export default function DesktopSchedulingScreen() {
  return <NotBuilt titleKey="nav.scheduling" />;
}
