// The project settings' Stages and Tasks tabs, for the settings view to mount.
export { StagesTab } from "./StagesTab";
export { TasksTab } from "./TasksTab";
