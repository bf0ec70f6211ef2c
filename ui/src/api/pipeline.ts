// The project's deal stages as the Stages tab saves them: the whole pipeline, numbered from "1",
// into the profile's last project. Saves share one scope, so each runs after the one before and
// reads the profile that one left: a quick second change never undoes the first.

import { useMutationState, useQueryClient } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { pipelineSettings, type PipelineStage } from "./dealRecords";
import { keys, mutationKeys, writeScopes } from "./keys";
import { useOrderedWrite } from "./orderedWrite";
import { invalidateKey } from "./query";
import type { Me } from "./account";
import { useScope } from "./scope";

export class NoProjectError extends Error {
  constructor() {
    super("no current project");
  }
}

export function useSavePipeline() {
  const queries = useQueryClient();
  const scope = useScope();
  return useOrderedWrite<readonly PipelineStage[], void>({
    mutationKey: mutationKeys.savePipeline,
    scope: writeScopes.pipeline(scope.orgName, scope.projectName),
    write: async (stages) => {
      const me = queries.getQueryData<Me>(keys.me());
      const project = me?.config?.lastProject;
      if (!me || !project) throw new NoProjectError();
      const config = { ...me.config, lastProject: { ...project, dealPipelineSettings: pipelineSettings(stages.map((s) => s.name)) } };
      await platformClient.unwrap(platformClient.put({ url: "/v1/me", body: { config } }));
      queries.setQueryData<Me>(keys.me(), (now) => (now ? { ...now, config: { ...now.config, ...config } } : now));
    },
    onSettled: () => invalidateKey(queries, keys.me()),
  });
}

// The pipeline the tab shows: the last one asked for while saves are on their way, else the saved.
export function usePendingPipeline(): readonly PipelineStage[] | undefined {
  const pending = useMutationState({ filters: { mutationKey: mutationKeys.savePipeline, status: "pending" }, select: (m) => m.state.variables as readonly PipelineStage[] });
  return pending.at(-1);
}
