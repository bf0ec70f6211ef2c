// The user's settings record with its optimistic update, and the project's schedule.

import { queryOptions, useMutation, useQueryClient } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { useGatedQuery } from "./gatedQuery";
import { keys, mutationKeys } from "./keys";
import { familyOptions, invalidateKey } from "./query";

export type SettingsRecord = Record<string, unknown>;

export const fetchMeSettings = (signal?: AbortSignal) => platformClient.unwrap<SettingsRecord>(platformClient.get({ url: "/v1/me/settings", signal }));

export const meSettingsQuery = () =>
  queryOptions({ queryKey: keys.meSettings(), queryFn: ({ signal }) => fetchMeSettings(signal), ...familyOptions.account });

export function useMeSettings() {
  return useGatedQuery(meSettingsQuery());
}

export const scheduleQuery = (orgName: string, projectName: string) =>
  queryOptions({
    queryKey: keys.schedule(orgName, projectName),
    queryFn: ({ signal }) =>
      platformClient.unwrap<Record<string, unknown>>(
        platformClient.get({ url: "/v1/{orgName}/projects/{projectName}/schedule", path: { orgName, projectName }, signal }),
      ),
    ...familyOptions.account,
  });

export function useProjectSchedule(orgName: string, projectName: string) {
  return useGatedQuery(scheduleQuery(orgName, projectName), orgName !== "" && projectName !== "");
}

// A partial settings change, merged into the cached record at once and put back if refused.
export function useUpdateMeSettings() {
  const client = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.updateMeSettings,
    mutationFn: (patch: SettingsRecord) => platformClient.unwrap<SettingsRecord>(platformClient.put({ url: "/v1/me/settings", body: patch })),
    onMutate: async (patch) => {
      await client.cancelQueries({ queryKey: keys.meSettings() });
      const before = client.getQueryData<SettingsRecord>(keys.meSettings());
      client.setQueryData<SettingsRecord>(keys.meSettings(), { ...(before ?? {}), ...patch });
      return { before };
    },
    onError: (_e, _patch, context) => {
      client.setQueryData(keys.meSettings(), context?.before);
    },
    onSettled: () => invalidateKey(client, keys.meSettings()),
  });
}

export interface TitleCheck {
  busy?: boolean;
  [k: string]: unknown;
}

// Whether a username is free: asked once per text, kept 30 s, never retried (a failed check
// decides nothing).
export const checkPersonSlugQuery = (text: string) =>
  queryOptions({
    queryKey: keys.checkPersonSlug(text),
    queryFn: ({ signal }) =>
      platformClient.unwrap<TitleCheck>(platformClient.post({ url: "/v1/check-title", body: { fieldType: "person_slug", fieldValue: text }, signal })),
    staleTime: 30_000,
    retry: false,
  });
