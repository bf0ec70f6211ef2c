import { NotBuilt } from "../placeholder/NotBuilt";

export default function AccountDetail() {
  return <NotBuilt titleKey="screens.accountDetail" />;
}
