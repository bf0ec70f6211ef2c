import { NotBuilt } from "../placeholder/NotBuilt";

export default function BrandIntelScreen() {
  return <NotBuilt titleKey="screens.brandIntel" />;
}
