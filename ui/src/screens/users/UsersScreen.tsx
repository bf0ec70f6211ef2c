import { NotBuilt } from "../placeholder/NotBuilt";

export default function UsersScreen() {
  return <NotBuilt titleKey="nav.users" />;
}
