// What the Members tab shows beside the members themselves (which the bootstrap fetches), fetched
// while the settings view is open: the tab then draws its rows once, each with its role choice,
// rather than as badges that turn into choices when the roles come.

import type { QueryClient } from "@tanstack/react-query";
import { invitesQuery, rolesQuery } from "../../../api/orgAdmin";

export function prefetchMembersTab(queries: QueryClient, orgName: string): Promise<unknown> {
  if (!orgName) return Promise.resolve();
  return Promise.all([queries.prefetchQuery(rolesQuery(orgName, "org")), queries.prefetchQuery(invitesQuery(orgName))]);
}
