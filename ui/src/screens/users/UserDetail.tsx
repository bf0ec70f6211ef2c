import { NotBuilt } from "../placeholder/NotBuilt";

export default function UserDetail() {
  return <NotBuilt titleKey="screens.userDetail" />;
}
