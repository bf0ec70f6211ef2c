// One assistant conversation of the active project, with its messages.

import { queryOptions } from "@tanstack/react-query";
import { readAgentChat } from "./agentChats";
import { platformClient } from "./clients";
import { useGatedQuery } from "./gatedQuery";
import { keys } from "./keys";
import { familyOptions } from "./query";
import { useScope } from "./scope";

export const agentChatQuery = (orgName: string, projectName: string, chatId: string) =>
  queryOptions({
    queryKey: keys.agentChatDetail(orgName, projectName, chatId),
    queryFn: async ({ signal }) =>
      readAgentChat(
        await platformClient.unwrap<unknown>(
          platformClient.get({ url: "/v1/{orgName}/projects/{projectName}/agent-chats/{chatId}", path: { orgName, projectName, chatId }, signal }),
        ),
      ),
    ...familyOptions.agentChatDetail,
  });

export function useAgentChat(chatId: string) {
  const scope = useScope();
  return useGatedQuery(agentChatQuery(scope.orgName, scope.projectName, chatId), scope.ready && chatId !== "");
}
