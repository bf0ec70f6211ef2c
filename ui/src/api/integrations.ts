// The user's connected integrations in every project and in one, and the calendar rule screens gate on.

import { queryOptions } from "@tanstack/react-query";
import { listFrom, useMe } from "./account";
import { platformClient } from "./clients";
import { useGatedQuery } from "./gatedQuery";
import { keys } from "./keys";
import { familyOptions } from "./query";

export interface Integration {
  id?: string | number;
  type?: string;
  status?: string;
  labels?: string[];
  projectId?: string | number;
  [k: string]: unknown;
}

export const fetchAllIntegrations = async (signal?: AbortSignal) =>
  listFrom<Integration>(await platformClient.unwrap(platformClient.get({ url: "/v1/integrations", signal })));

export const allIntegrationsQuery = () =>
  queryOptions({ queryKey: keys.allIntegrations(), queryFn: ({ signal }) => fetchAllIntegrations(signal), ...familyOptions.account });

export function useAllIntegrations() {
  return useGatedQuery(allIntegrationsQuery());
}

// One project's integrations, loaded ahead when the project becomes the active one.
export const projectIntegrationsQuery = (orgName: string, projectName: string) =>
  queryOptions({
    queryKey: keys.integrations(orgName, projectName),
    queryFn: async ({ signal }) =>
      listFrom<Integration>(
        await platformClient.unwrap(platformClient.get({ url: "/v1/{orgName}/projects/{projectName}/integrations", path: { orgName, projectName }, signal })),
      ),
  });

export type IntegrationLabel = "CALENDAR" | "EMAIL";

// A Google integration that is active and labelled for the calendar or the mail, of any project.
export const isActiveGoogle = (i: Integration, label: IntegrationLabel) =>
  i.type === "google" && (i.status === "active" || i.status === "connected") && Array.isArray(i.labels) && i.labels.includes(label);

// Such an integration for the calendar, of the current project.
export function hasConnectedCalendar(integrations: readonly Integration[], projectId: string | number | undefined | null): boolean {
  if (projectId === undefined || projectId === null || projectId === "") return false;
  return integrations.some((i) => isActiveGoogle(i, "CALENDAR") && i.projectId !== undefined && i.projectId !== null && String(i.projectId) === String(projectId));
}

// `loading` while either the profile or the integrations are not known yet; menus stay enabled then.
// `failed` when either could not be read: not knowing is no sign that the calendar is missing, so
// screens show the failure with its `retry`, not the prompt to connect one.
export function useCalendarConnected(): { connected: boolean; loading: boolean; failed: boolean; retrying: boolean; retry(): void } {
  const me = useMe();
  const integrations = useAllIntegrations();
  const failed = (me.data === undefined && me.isError) || (integrations.data === undefined && integrations.isError);
  const retrying = me.isFetching || integrations.isFetching;
  const retry = () => {
    if (me.isError) void me.refetch();
    if (integrations.isError) void integrations.refetch();
  };
  if (me.data === undefined || integrations.data === undefined) return { connected: false, loading: !failed, failed, retrying, retry };
  return { connected: hasConnectedCalendar(integrations.data, me.data.config?.lastProject?.id), loading: false, failed: false, retrying, retry };
}
