// The cloud side of onboarding: the name check, the organization and project creation, the
// profile's workspace, the web-site crawl and the brand attributes.

import { queryOptions } from "@tanstack/react-query";
import { fetchMe, type Me } from "./account";
import { platformClient } from "./clients";
import { keys } from "./keys";
import { familyOptions } from "./query";

const unwrap = platformClient.unwrap;

export const BRAND_ATTRIBUTES = ["audience", "missions", "products", "competitors"] as const;
export type BrandAttributeName = (typeof BRAND_ATTRIBUTES)[number];
export interface BrandAttribute {
  name: string;
  value: string;
}

export type CloudRecord = Record<string, unknown>;

// An attribute's value as text: a missing record or value is blank.
export function attributeValue(data: unknown): string {
  if (data === null || typeof data !== "object") return "";
  const v = (data as { value?: unknown }).value;
  return typeof v === "string" ? v : v === undefined || v === null ? "" : String(v);
}

export const brandAttributeQuery = (orgName: string, projectName: string, name: BrandAttributeName) =>
  queryOptions({
    queryKey: keys.brandAttribute(orgName, projectName, name),
    queryFn: ({ signal }) =>
      unwrap<BrandAttribute>(
        platformClient.get({ url: "/v1/{orgName}/projects/{projectName}/brand-attributes/{name}", path: { orgName, projectName, name }, signal }),
      ),
    enabled: orgName !== "" && projectName !== "",
    ...familyOptions.brandAttribute,
  });

export const saveBrandAttributes = (orgName: string, projectName: string, attributes: BrandAttribute[]) =>
  unwrap<unknown>(platformClient.put({ url: "/v1/{orgName}/projects/{projectName}/brand-attributes", path: { orgName, projectName }, body: { attributes } }));

// The calls the workspace creation makes, one per step; a test gives its own.
export interface WorkspaceCloud {
  getMe(): Promise<Me | null | undefined>;
  createOrganization(body: CloudRecord): Promise<CloudRecord | null | undefined>;
  createProject(orgName: string, body: CloudRecord): Promise<CloudRecord | null | undefined>;
  crawl(orgName: string, projectName: string, urls: string[]): Promise<unknown>;
}

export const workspaceCloud: WorkspaceCloud = {
  getMe: () => fetchMe(),
  createOrganization: (body) => unwrap<CloudRecord>(platformClient.post({ url: "/v1/organizations", body })),
  createProject: (orgName, body) => unwrap<CloudRecord>(platformClient.post({ url: "/v1/{orgName}/projects", path: { orgName }, body })),
  crawl: (orgName, projectName, urls) =>
    unwrap<unknown>(platformClient.put({ url: "/v1/{orgName}/projects/{projectName}/brand-knowledge/page", path: { orgName, projectName }, body: { urls } })),
};

export const completeOnboardingInCloud = () => unwrap<Me>(platformClient.put({ url: "/v1/me", body: { isOnBoarded: true } }));
