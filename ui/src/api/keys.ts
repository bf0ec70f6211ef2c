// Every query and mutation key of the cloud cache, one factory per family. Invalidation relies on
// these shapes staying put: the generated operations are one object naming the operation, and a
// family key given with fewer parts matches every query of the family (the cache compares keys
// by prefix, and objects member by member).

import { PLATFORM_BASE_URL } from "./origin";

export interface GeneratedKeyPart {
  _id: string;
  baseUrl: string;
  path?: Record<string, string>;
  query?: Record<string, unknown>;
  body?: unknown;
  headers?: Record<string, string>;
}

export const generatedKey = <P extends Omit<GeneratedKeyPart, "_id" | "baseUrl">>(_id: string, extra?: P) =>
  [{ _id, baseUrl: PLATFORM_BASE_URL, ...(extra ?? ({} as P)) }] as const;

export type RoleScope = "org" | "project";

export const keys = {
  // Generated operations.
  me: () => generatedKey("getMyself"),
  permissions: () => generatedKey("getMyselfPermissions"),
  meSettings: () => generatedKey("getMyselfSettings"),
  organizations: () => generatedKey("getOrganizations"),
  projects: (orgName: string) => generatedKey("getProjects", { path: { orgName } }),
  project: (orgName: string, projectId: string) => generatedKey("getProject", { path: { orgName, projectId } }),
  configuration: (orgName: string, projectName: string) => generatedKey("retrieveConfiguration", { path: { orgName, projectName } }),
  allIntegrations: () => generatedKey("getAllIntegrations"),
  // Without a scope: every project's integration list.
  integrations: (orgName?: string, projectName?: string) =>
    orgName === undefined ? generatedKey("getIntegrations") : generatedKey("getIntegrations", { path: { orgName, projectName: projectName ?? "" } }),
  roles: (orgName: string, scope: RoleScope) => generatedKey("listRoles", { path: { orgName }, query: { scope } }),
  orgMembers: (orgName: string) => generatedKey("listOrgMembers", { path: { orgName } }),
  projectMembers: (orgName: string, projectName: string) => generatedKey("listProjectMembers", { path: { orgName, projectName } }),
  orgInvites: (orgName: string) => generatedKey("listOrgInvites", { path: { orgName } }),
  mfaEnrollments: () => generatedKey("listMfaEnrollments"),
  passkeys: () => generatedKey("listPasskeys"),
  sessions: () => generatedKey("listSessions"),
  // Without a name: every brand attribute.
  brandAttribute: (orgName?: string, projectName?: string, name?: string) =>
    orgName === undefined ? generatedKey("getAttribute") : generatedKey("getAttribute", { path: { orgName, projectName: projectName ?? "", name: name ?? "" } }),
  knowledgeList: (orgName: string, projectName: string) => generatedKey("getKnowledgeList", { path: { orgName, projectName } }),
  schedule: (orgName: string, projectName: string) => generatedKey("getSchedule", { path: { orgName, projectName } }),

  // Hand-made families. Screen data begins with "desktop".
  meetings: {
    // Every meeting query: lists, summaries, details.
    all: () => ["desktop", "meetings"] as const,
    lists: () => ["desktop", "meetings", "list"] as const,
    list: (orgName: string, projectName: string, timezone: string, options: unknown) =>
      ["desktop", "meetings", "list", orgName, projectName, timezone, options] as const,
    detail: (orgName: string, projectName: string, meetingId: string) => ["desktop", "meetings", "details", orgName, projectName, meetingId] as const,
    // The live and upcoming summaries; `scope` is the screen's "all", "my" or "team".
    summary: (kind: "ongoing" | "upcoming", orgName: string, projectName: string, scope: string, timezone: string) =>
      ["desktop", "meetings", kind, orgName, projectName, scope, timezone] as const,
    attributes: (orgName: string, projectName: string) => ["desktop", "meetings", "attributes", orgName, projectName] as const,
    // Booking types: the list, and one of them.
    types: (orgName: string, projectName: string) => ["desktop", "meetings", "types", orgName, projectName] as const,
    type: (orgName: string, projectName: string, id: string) => ["desktop", "meetings", "type", orgName, projectName, id] as const,
    teams: (orgName: string, projectName: string) => ["desktop", "meetings", "teams", orgName, projectName] as const,
    availability: (orgName: string, projectName: string, duration: string) =>
      ["desktop", "meetings", "availability", orgName, projectName, duration] as const,
  },
  deals: (orgName: string, projectName: string) => ["deals", orgName, projectName] as const,
  tasks: (filter: unknown, orgName: string, projectName: string) => ["tasks", filter, orgName, projectName] as const,
  // The accounts, contacts, deals and tasks screens.
  crm: {
    accounts: (orgName: string, projectName: string, options: unknown, translation: string) => ["desktop", "accounts", orgName, projectName, options, translation] as const,
    accountLists: () => ["desktop", "accounts"] as const,
    accountMetric: (kind: "overview" | "activity", orgName: string, projectName: string, accountId: string, ...rest: unknown[]) =>
      ["desktop", "account-metric", kind, orgName, projectName, accountId, ...rest] as const,
    users: (orgName: string, projectName: string, search: string) => ["desktop", "users", orgName, projectName, search] as const,
    userLists: () => ["desktop", "users"] as const,
    // Every contact list of an account, of a deal; every deal list of an account.
    accountUserLists: () => ["desktop", "account-users"] as const,
    dealUserLists: () => ["desktop", "deal-users"] as const,
    accountDealLists: () => ["desktop", "account-deals"] as const,
    accountUsers: (orgName: string, projectName: string, accountId: string) => ["desktop", "account-users", orgName, projectName, accountId] as const,
    dealUsers: (orgName: string, projectName: string, dealId: string, accountId: string) => ["desktop", "deal-users", orgName, projectName, dealId, accountId] as const,
    userMetric: (kind: "overview" | "triggered-events" | "visited-pages" | "event-overview" | "activity", orgName: string, projectName: string, userId: string, ...rest: unknown[]) =>
      ["desktop", "user-metric", kind, orgName, projectName, userId, ...rest] as const,
    userSummary: (orgName: string, projectName: string, userId: string) => ["desktop", "user-summary", orgName, projectName, userId] as const,
    attributeColumns: (orgName: string, projectName: string) => ["desktop", "attribute-columns", orgName, projectName] as const,
    accountDeals: (orgName: string, projectName: string, accountId: string) => ["desktop", "account-deals", orgName, projectName, accountId] as const,
    dealSelect: (orgName: string, projectName: string) => ["desktop", "deals", "select", orgName, projectName] as const,
    dealDetail: (orgName: string, projectName: string, dealId: string) => ["desktop", "deal-detail", orgName, projectName, dealId] as const,
    dealActivity: (orgName: string, projectName: string, dealId: string, days: number, timezone: string) =>
      ["desktop", "deal-activity", orgName, projectName, dealId, days, timezone] as const,
    allTasks: () => ["tasks"] as const,
    userTasks: (orgName: string, projectName: string, contactId: string) => ["desktop", "user-tasks", orgName, projectName, contactId] as const,
    dealTasks: (orgName: string, projectName: string, dealId: string) => ["desktop", "deal-tasks", orgName, projectName, dealId] as const,
    taskDetail: (orgName: string, projectName: string, taskId: string) => ["desktop", "task-detail", orgName, projectName, taskId] as const,
    usersSelect: (orgName: string, projectName: string, search: string) => ["desktop", "users", "select", orgName, projectName, search] as const,
    accountsSelect: (orgName: string, projectName: string, search: string) => ["desktop", "accounts", "select", orgName, projectName, search] as const,
  },
  agentChats: (orgName: string, projectName: string, limit: number, offset: number) => ["agentChats", orgName, projectName, limit, offset] as const,
  agentChatDetail: (orgName: string, projectName: string, chatId: string) => ["agentChatDetail", orgName, projectName, chatId] as const,
  checkOrgTitle: (text: string) => ["checkOrgTitle", text] as const,
  checkPersonSlug: (text: string) => ["checkPersonSlug", text] as const,
  brandMethodologies: () => ["brandMethodologies"] as const,
  companySearch: (text: string) => ["companySearch", text] as const,
} as const;

// Mutation keys, where the reports name them.
export const mutationKeys = {
  updateMe: ["myself", "update"] as const,
  updateMeSettings: ["myself", "update-settings"] as const,
  savePipeline: ["myself", "update", "pipeline"] as const,
  dealStage: (orgName: string, projectName: string) => ["deal", "update-stage", orgName, projectName] as const,
  dealCreate: (orgName: string, projectName: string) => ["deal", "create", orgName, projectName] as const,
  taskStatus: (orgName: string, projectName: string) => ["task", "update-status", orgName, projectName] as const,
  taskCreate: (orgName: string, projectName: string) => ["task", "create", orgName, projectName] as const,
  workspaceCreate: ["workspace", "create"] as const,
  bookingTypeCreate: ["desktop", "meetings", "types", "create"] as const,
  bookingTypeUpdate: ["desktop", "meetings", "types", "update"] as const,
  bookingTypeDelete: ["desktop", "meetings", "types", "delete"] as const,
} as const;

// Write scopes (`useOrderedWrite`): the writes of one scope reach the cloud one after another, in
// the order they were made, so a quick second change never lands before the first.
export const writeScopes = {
  dealStage: (orgName: string, projectName: string) => `deal-stage:${orgName}/${projectName}`,
  pipeline: (orgName: string, projectName: string) => `pipeline:${orgName}/${projectName}`,
  project: (orgName: string, projectName: string) => `project:${orgName}/${projectName}`,
} as const;
