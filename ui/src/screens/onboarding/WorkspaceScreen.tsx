import { NotBuilt } from "../placeholder/NotBuilt";

export default function WorkspaceScreen() {
  return <NotBuilt titleKey="screens.workspace" />;
}
