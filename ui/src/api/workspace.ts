// What the account bootstrap loads ahead once the workspace is confirmed: the organization's and
// the project's lists, so the screens that show them open on data; and the assistant chats.

import { queryOptions, type QueryClient } from "@tanstack/react-query";
import { normaliseAgentChats, type AgentChat } from "./agentChats";
import { platformClient } from "./clients";
import { cloudList } from "./cloudList";
import { projectsQuery } from "./account";
import { keys } from "./keys";
import { familyOptions } from "./query";
import { isObject } from "../lib/isObject";

export const WARM_STALE_MS = 300_000;
export const AGENT_CHAT_PAGE = { limit: 20, offset: 0 } as const;


export interface Member {
  personId: string;
  name: string;
  emailId: string;
  pictureUrl: string | null;
  isOnBoarded: true;
  orgRole?: string;
  projectRole?: string;
}

const LIST_MEMBERS = ["members", "people", "data", "results", "items"] as const;

// Member lists come bare, under one of several names, or as the first list inside `_embedded`.
export const memberListFrom = (data: unknown): unknown[] => cloudList(data, LIST_MEMBERS);

export function normaliseMembers(data: unknown, scope: "org" | "project"): Member[] {
  return memberListFrom(data)
    .filter(isObject)
    .filter((m) => m.personId !== undefined && m.personId !== null)
    .map((m) => {
      const role = typeof m.roleId === "string" && m.roleId !== "" ? m.roleId : "na";
      return {
        personId: String(m.personId),
        name: typeof m.name === "string" ? m.name : "",
        emailId: typeof m.email === "string" ? m.email : "",
        pictureUrl: typeof m.avatarUrl === "string" ? m.avatarUrl : null,
        isOnBoarded: true as const,
        ...(scope === "org" ? { orgRole: role } : { projectRole: role }),
      };
    });
}

const get = (url: string, path: Record<string, string>, signal?: AbortSignal, query?: Record<string, unknown>) =>
  platformClient.unwrap<unknown>(platformClient.get({ url, path, query, signal }));

export const fetchOrgMembers = async (orgName: string, signal?: AbortSignal) =>
  normaliseMembers(await get("/v1/{orgName}/members", { orgName }, signal), "org");

// Project members with what the organization knows of each person.
export async function fetchProjectMembers(orgName: string, projectName: string, signal?: AbortSignal): Promise<Member[]> {
  const [project, org] = await Promise.all([
    get("/v1/{orgName}/projects/{projectName}/members", { orgName, projectName }, signal),
    fetchOrgMembers(orgName, signal),
  ]);
  const byPerson = new Map(org.map((m) => [m.personId, m]));
  return normaliseMembers(project, "project").map((m) => {
    const o = byPerson.get(m.personId);
    return o ? { ...m, name: m.name || o.name, emailId: m.emailId || o.emailId, pictureUrl: m.pictureUrl ?? o.pictureUrl, orgRole: o.orgRole } : m;
  });
}

export async function fetchAgentChats(orgName: string, projectName: string, signal?: AbortSignal): Promise<AgentChat[]> {
  const answer = await get("/v1/{orgName}/projects/{projectName}/agent-chats", { orgName, projectName }, signal, { ...AGENT_CHAT_PAGE });
  return normaliseAgentChats(cloudList(answer, ["chats"]));
}

export const orgMembersQuery = (orgName: string) =>
  queryOptions({ queryKey: keys.orgMembers(orgName), queryFn: ({ signal }) => fetchOrgMembers(orgName, signal), ...familyOptions.account });
export const projectMembersQuery = (orgName: string, projectName: string) =>
  queryOptions({
    queryKey: keys.projectMembers(orgName, projectName),
    queryFn: ({ signal }) => fetchProjectMembers(orgName, projectName, signal),
    ...familyOptions.account,
  });
export const agentChatsQuery = (orgName: string, projectName: string) =>
  queryOptions({
    queryKey: keys.agentChats(orgName, projectName, AGENT_CHAT_PAGE.limit, AGENT_CHAT_PAGE.offset),
    queryFn: ({ signal }) => fetchAgentChats(orgName, projectName, signal),
    ...familyOptions.agentChatList,
  });

// Fetched unless already fresh; a failure here is the screens' to show when they ask again.
export function warmWorkspace(queries: QueryClient, orgName: string, projectName: string | undefined): Promise<unknown> {
  const warm = [
    queries.prefetchQuery({ ...projectsQuery(orgName), staleTime: WARM_STALE_MS }),
    queries.prefetchQuery({ ...orgMembersQuery(orgName), staleTime: WARM_STALE_MS }),
  ];
  if (projectName) warm.push(queries.prefetchQuery({ ...projectMembersQuery(orgName, projectName), staleTime: WARM_STALE_MS }));
  return Promise.all(warm);
}

export const loadAgentChats = (queries: QueryClient, orgName: string, projectName: string) => queries.fetchQuery(agentChatsQuery(orgName, projectName));
