import { NotBuilt } from "../placeholder/NotBuilt";

export default function DealsScreen() {
  return <NotBuilt titleKey="nav.deals" />;
}
