import { NotBuilt } from "../placeholder/NotBuilt";

export default function MeetingsScreen() {
  return <NotBuilt titleKey="nav.meetings" />;
}
