import { NotBuilt } from "../placeholder/NotBuilt";

export default function SettingsView() {
  return <NotBuilt titleKey="nav.settings" />;
}
