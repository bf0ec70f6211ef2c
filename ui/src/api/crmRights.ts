// Whether the user may change CRM records (the drawers) and the project (the Stages and Tasks
// tabs), from the rights GET /v1/myself gives for the active project.

import { queryOptions, useQuery } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { useApiToken } from "./hooks";
import { keys } from "./keys";
import { familyOptions, permissionsRefetchOnMount } from "./query";
import { useScope, type Permissions } from "./scope";

const MANAGE = ["preset:project:superadmin", "preset:project:owner", "preset:project:admin", "preset:project:member", "preset:project:inbox_manager"];
const EDIT = ["preset:project:owner", "preset:project:admin"];

const rightsQuery = () =>
  queryOptions({
    queryKey: keys.permissions(),
    queryFn: ({ signal }) => platformClient.unwrap<Permissions>(platformClient.get({ url: "/v1/myself", signal })),
    ...familyOptions.permissions,
    refetchOnMount: permissionsRefetchOnMount,
  });

export function roleIn(permissions: Permissions | undefined, orgName: string, projectName: string): string {
  return permissions?.projectPermissions?.find((p) => p.projectName === projectName && (!p.orgName || p.orgName === orgName))?.roleId ?? "";
}

export function useCrmRights(): { canManage: boolean; canEditProject: boolean } {
  const token = useApiToken();
  const scope = useScope();
  const rights = useQuery({ ...rightsQuery(), enabled: token !== null });
  const role = roleIn(rights.data, scope.orgName, scope.projectName);
  return { canManage: MANAGE.includes(role), canEditProject: EDIT.includes(role) };
}
