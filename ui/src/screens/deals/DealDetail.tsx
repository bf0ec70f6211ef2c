import { NotBuilt } from "../placeholder/NotBuilt";

export default function DealDetail() {
  return <NotBuilt titleKey="screens.dealDetail" />;
}
