import { NotBuilt } from "../placeholder/NotBuilt";

export default function TasksScreen() {
  return <NotBuilt titleKey="nav.tasks" />;
}
