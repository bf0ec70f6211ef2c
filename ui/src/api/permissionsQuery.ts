// The user's rights as the cloud gives them (GET /v1/myself): the query the rules of
// `permissions.ts` and the active scope's fallback both read.

import { queryOptions } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { keys } from "./keys";
import { familyOptions, permissionsRefetchOnMount } from "./query";

export interface Permissions {
  orgPermissions?: { orgName?: string; roleId?: string }[];
  projectPermissions?: { projectName?: string; orgName?: string; roleId?: string }[];
}

export const fetchPermissions = (signal?: AbortSignal) => platformClient.unwrap<Permissions>(platformClient.get({ url: "/v1/myself", signal }));

export const permissionsQuery = () =>
  queryOptions({
    queryKey: keys.permissions(),
    queryFn: ({ signal }) => fetchPermissions(signal),
    ...familyOptions.permissions,
    refetchOnMount: permissionsRefetchOnMount,
  });
