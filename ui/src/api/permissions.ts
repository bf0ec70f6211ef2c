// The user's rights (GET /v1/myself) and the rules screens read from them.

import { useGatedQuery } from "./gatedQuery";
import { permissionsQuery, type Permissions } from "./permissionsQuery";
import { useScope } from "./scope";

export { fetchPermissions, permissionsQuery } from "./permissionsQuery";

export function usePermissions() {
  return useGatedQuery(permissionsQuery());
}

export const MANAGE_ROLES = [
  "preset:project:superadmin",
  "preset:project:owner",
  "preset:project:admin",
  "preset:project:member",
  "preset:project:inbox_manager",
] as const;
export const EDIT_PROJECT_ROLES = ["preset:project:owner", "preset:project:admin"] as const;

export function projectRole(permissions: Permissions | undefined, orgName: string, projectName: string): string | null {
  const entry = permissions?.projectPermissions?.find((p) => p.projectName === projectName && (!p.orgName || p.orgName === orgName));
  return entry?.roleId ?? null;
}

// Whether the user may change the project's meetings (delete, rename, edit).
export const canManage = (permissions: Permissions | undefined, orgName: string, projectName: string) =>
  (MANAGE_ROLES as readonly string[]).includes(projectRole(permissions, orgName, projectName) ?? "");

// Whether the user may edit the project itself (its scheduling defaults among them).
export const canEditProject = (permissions: Permissions | undefined, orgName: string, projectName: string) =>
  (EDIT_PROJECT_ROLES as readonly string[]).includes(projectRole(permissions, orgName, projectName) ?? "");

// The active project's two rights at once: the CRM drawers need the first, the project's settings
// tabs the second.
export function useCrmRights(): { canManage: boolean; canEditProject: boolean } {
  const scope = useScope();
  const permissions = usePermissions().data;
  return {
    canManage: canManage(permissions, scope.orgName, scope.projectName),
    canEditProject: canEditProject(permissions, scope.orgName, scope.projectName),
  };
}

// Whether the user may change the active project's settings (owner or admin there); false until
// the rights are known.
export function useProjectEditRight(): { canEdit: boolean; loading: boolean } {
  const rights = usePermissions();
  const scope = useScope();
  return { canEdit: canEditProject(rights.data, scope.orgName, scope.projectName), loading: rights.isPending && !rights.isError };
}
