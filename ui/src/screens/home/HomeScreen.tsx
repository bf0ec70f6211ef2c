import { NotBuilt } from "../placeholder/NotBuilt";

export default function HomeScreen() {
  return <NotBuilt titleKey="nav.home" />;
}
