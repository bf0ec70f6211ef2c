// One project's record (addressed by the project's name), its writes one after another, its logo,
// and its knowledge sources.

import { queryOptions, type QueryClient } from "@tanstack/react-query";
import { platformClient } from "./clients";
import { useGatedQuery } from "./gatedQuery";
import { keys, writeScopes } from "./keys";
import { useOrderedWrite } from "./orderedWrite";
import { familyOptions, invalidateKey } from "./query";
import { uploadFile } from "./upload";

const unwrap = platformClient.unwrap;
export type ProjectRecord = Record<string, unknown> & { id?: string | number; name?: string; title?: string };

const projectPath = (orgName: string, projectName: string) => ({ url: "/v1/{orgName}/projects/{projectId}", path: { orgName, projectId: projectName } });

export const projectQuery = (orgName: string, projectName: string) =>
  queryOptions({
    queryKey: keys.project(orgName, projectName),
    queryFn: ({ signal }) => unwrap<ProjectRecord>(platformClient.get({ ...projectPath(orgName, projectName), signal })),
    ...familyOptions.account,
  });

export function useProjectRecord(orgName: string, projectName: string) {
  return useGatedQuery(projectQuery(orgName, projectName), orgName !== "" && projectName !== "");
}

export interface ProjectChange {
  orgName: string;
  projectName: string;
  // Made into the body when the write's turn comes, from the record the writes before it left.
  change: (record: ProjectRecord) => ProjectRecord;
}

async function writeProject(queries: QueryClient, { orgName, projectName, change }: ProjectChange): Promise<ProjectRecord> {
  const key = keys.project(orgName, projectName);
  const base = queries.getQueryData<ProjectRecord>(key) ?? (await queries.fetchQuery(projectQuery(orgName, projectName)));
  const body = change(base);
  const answer = await unwrap<ProjectRecord>(platformClient.put({ ...projectPath(orgName, projectName), body }));
  const record = answer && typeof answer === "object" && Object.keys(answer).length > 0 ? answer : body;
  queries.setQueryData(key, record);
  void invalidateKey(queries, keys.projects(orgName));
  return record;
}

// Writes of the whole record run one after another per project (one mutation scope): each starts
// from the record the previous one left (its answer, else what it sent), so two quick changes to
// different members both land, from any tab.
export function useProjectWrite(orgName: string, projectName: string) {
  return useOrderedWrite<ProjectChange, ProjectRecord>({ scope: writeScopes.project(orgName, projectName), write: (change, queries) => writeProject(queries, change) });
}

export async function deleteProject(queries: QueryClient, orgName: string, projectName: string): Promise<void> {
  await unwrap(platformClient.delete(projectPath(orgName, projectName)));
  void invalidateKey(queries, keys.projects(orgName));
}

const DOCUMENT_TYPES: Record<string, string> = {
  pdf: "application/pdf",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  txt: "text/plain",
};
export const documentTypeOf = (fileName: string) => DOCUMENT_TYPES[fileName.split(".").pop()?.toLowerCase() ?? ""] ?? "application/octet-stream";

export const uploadProjectLogo = (orgName: string, projectName: string, file: File) =>
  uploadFile("POST", "/v1/{orgName}/projects/{projectId}", { orgName, projectId: projectName }, "image", file);

// Knowledge sources.
const knowledgeBase = "/v1/{orgName}/projects/{projectName}/brand-knowledge";

export const knowledgeQuery = (orgName: string, projectName: string) =>
  queryOptions({
    queryKey: keys.knowledgeList(orgName, projectName),
    queryFn: ({ signal }) => unwrap<Record<string, unknown>>(platformClient.get({ url: knowledgeBase, path: { orgName, projectName }, signal })),
    ...familyOptions.knowledgeList,
  });

export function useKnowledgeList(orgName: string, projectName: string) {
  return useGatedQuery(knowledgeQuery(orgName, projectName), orgName !== "" && projectName !== "");
}

export const addKnowledgePage = (orgName: string, projectName: string, url: string) =>
  unwrap(platformClient.put({ url: `${knowledgeBase}/page`, path: { orgName, projectName }, body: { urls: [url] } }));
export const addKnowledgeFile = (orgName: string, projectName: string, file: File) => uploadFile("PUT", `${knowledgeBase}/file`, { orgName, projectName }, "file", file);
export const deleteKnowledge = (orgName: string, projectName: string, id: string) =>
  unwrap(platformClient.delete({ url: `${knowledgeBase}/{id}`, path: { orgName, projectName, id } }));
