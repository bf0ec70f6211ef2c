import { NotBuilt } from "../placeholder/NotBuilt";

export default function TaskDetail() {
  return <NotBuilt titleKey="screens.taskDetail" />;
}
