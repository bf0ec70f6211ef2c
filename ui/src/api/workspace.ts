// What the account bootstrap loads ahead once the workspace is confirmed: the organization's and
// the project's lists, so the screens that show them open on data; and the assistant chats.

import type { QueryClient } from "@tanstack/react-query";
import { normaliseAgentChats, type AgentChat } from "../daemon/mainHandlers";
import { platformClient } from "./clients";
import { fetchProjects, generatedKey, projectsKey } from "./account";
import { familyOptions } from "./query";

export const WARM_STALE_MS = 300_000;
export const AGENT_CHAT_PAGE = { limit: 20, offset: 0 } as const;

export const orgMembersKey = (orgName: string) => generatedKey("listOrgMembers", { path: { orgName } });
export const projectMembersKey = (orgName: string, projectName: string) =>
  generatedKey("listProjectMembers", { path: { orgName, projectName } });
export const agentChatsKey = (orgName: string, projectName: string, limit: number = AGENT_CHAT_PAGE.limit, offset: number = AGENT_CHAT_PAGE.offset) =>
  ["agentChats", orgName, projectName, limit, offset] as const;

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
const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

// Member lists come bare, under one of several names, or as the first list inside `_embedded`.
export function memberListFrom(data: unknown): unknown[] {
  if (Array.isArray(data)) return data;
  if (!isObject(data)) return [];
  for (const k of LIST_MEMBERS) if (Array.isArray(data[k])) return data[k] as unknown[];
  if (isObject(data._embedded)) for (const v of Object.values(data._embedded)) if (Array.isArray(v)) return v;
  return [];
}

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
  platformClient.unwrap!<unknown>(platformClient.get({ url, path, query, signal }));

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
  return normaliseAgentChats(isObject(answer) ? answer.chats : undefined);
}

// Fetched unless already fresh; a failure here is the screens' to show when they ask again.
export function warmWorkspace(queries: QueryClient, orgName: string, projectName: string | undefined): Promise<unknown> {
  const warm = [
    queries.prefetchQuery({ queryKey: projectsKey(orgName), queryFn: ({ signal }) => fetchProjects(orgName, signal), staleTime: WARM_STALE_MS }),
    queries.prefetchQuery({ queryKey: orgMembersKey(orgName), queryFn: ({ signal }) => fetchOrgMembers(orgName, signal), staleTime: WARM_STALE_MS }),
  ];
  if (projectName) {
    warm.push(
      queries.prefetchQuery({
        queryKey: projectMembersKey(orgName, projectName),
        queryFn: ({ signal }) => fetchProjectMembers(orgName, projectName, signal),
        staleTime: WARM_STALE_MS,
      }),
    );
  }
  return Promise.all(warm);
}

export const loadAgentChats = (queries: QueryClient, orgName: string, projectName: string) =>
  queries.fetchQuery({
    queryKey: agentChatsKey(orgName, projectName),
    queryFn: ({ signal }) => fetchAgentChats(orgName, projectName, signal),
    ...familyOptions.agentChatList,
  });
