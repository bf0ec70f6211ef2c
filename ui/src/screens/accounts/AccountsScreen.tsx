import { NotBuilt } from "../placeholder/NotBuilt";

export default function AccountsScreen() {
  return <NotBuilt titleKey="nav.accounts" />;
}
