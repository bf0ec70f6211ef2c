// The user's settings record with its optimistic update, and the project's schedule.

import { queryOptions, useQueryClient } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { useGatedQuery } from "./gatedQuery";
import { keys, mutationKeys } from "./keys";
import { optimisticAtTurn, useOrderedWrite } from "./orderedWrite";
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

// A settings change built when its turn comes, from the record as the writes before it left it.
export interface SettingsChange {
  body: (stored: SettingsRecord | undefined) => SettingsRecord;
  // Called on a refusal before the next write is built, so that it is built without this change.
  refused?: () => void;
}
const isChange = (c: SettingsRecord | SettingsChange): c is SettingsChange => typeof c.body === "function";

// Partial settings changes, one after another: each is merged into the cached record when it is
// sent and put back if refused.
export function useUpdateMeSettings() {
  const client = useQueryClient();
  return useOrderedWrite<SettingsRecord | SettingsChange, SettingsRecord>({
    scope: "me-settings",
    mutationKey: mutationKeys.updateMeSettings,
    write: async (change, queries) => {
      const { body, refused } = isChange(change) ? change : { body: () => change, refused: undefined };
      let patch: SettingsRecord = {};
      try {
        return await optimisticAtTurn<SettingsRecord, SettingsRecord>(
          queries,
          keys.meSettings(),
          (before) => {
            patch = body(before);
            return { ...(before ?? {}), ...patch };
          },
          () => platformClient.unwrap<SettingsRecord>(platformClient.put({ url: "/v1/me/settings", body: patch })),
        );
      } catch (error) {
        refused?.();
        throw error;
      }
    },
    onSettled: () => invalidateKey(client, keys.meSettings()),
  });
}


