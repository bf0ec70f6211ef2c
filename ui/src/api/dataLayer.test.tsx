// @vitest-environment jsdom
import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { I18nextProvider } from "react-i18next";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createI18n } from "../i18n";
import * as reporting from "../lib/reporting";
import { keys, mutationKeys } from "./keys";
import { renameMeeting } from "./meetings";
import { useCloudMutation } from "./mutation";
import { createQueryClient } from "./query";
import { queryView, QueryView, type QueryLike } from "./QueryView";
import { PLATFORM_BASE_URL } from "./origin";
import { apiTokens } from "./token";
import { ApiError } from "./error";

const base = PLATFORM_BASE_URL;

// The shapes as the cloud client's catalogue names them, written out rather than built by the
// factories: a factory that drifts from its operation id or its path members fails here.
describe("the key factories", () => {
  it.each<[string, readonly unknown[], unknown[]]>([
    ["profile", keys.me(), [{ _id: "getMyself", baseUrl: base }]],
    ["profile settings", keys.meSettings(), [{ _id: "getMyselfSettings", baseUrl: base }]],
    ["one project", keys.project("acme", "7"), [{ _id: "getProject", baseUrl: base, path: { orgName: "acme", projectId: "7" } }]],
    ["project configuration", keys.configuration("acme", "web"), [{ _id: "retrieveConfiguration", baseUrl: base, path: { orgName: "acme", projectName: "web" } }]],
    ["every integration", keys.allIntegrations(), [{ _id: "getAllIntegrations", baseUrl: base }]],
    ["a project's integrations", keys.integrations("acme", "web"), [{ _id: "getIntegrations", baseUrl: base, path: { orgName: "acme", projectName: "web" } }]],
    ["invitations", keys.orgInvites("acme"), [{ _id: "listOrgInvites", baseUrl: base, path: { orgName: "acme" } }]],
    ["second-factor enrolments", keys.mfaEnrollments(), [{ _id: "listMfaEnrollments", baseUrl: base }]],
    ["passkeys", keys.passkeys(), [{ _id: "listPasskeys", baseUrl: base }]],
    ["sessions", keys.sessions(), [{ _id: "listSessions", baseUrl: base }]],
    ["a brand attribute", keys.brandAttribute("acme", "web", "tone"), [{ _id: "getAttribute", baseUrl: base, path: { orgName: "acme", projectName: "web", name: "tone" } }]],
    ["knowledge sources", keys.knowledgeList("acme", "web"), [{ _id: "getKnowledgeList", baseUrl: base, path: { orgName: "acme", projectName: "web" } }]],
    ["the schedule", keys.schedule("acme", "web"), [{ _id: "getSchedule", baseUrl: base, path: { orgName: "acme", projectName: "web" } }]],
    ["the profile update", mutationKeys.updateMe, ["myself", "update"]],
    ["the profile settings update", mutationKeys.updateMeSettings, ["myself", "update-settings"]],
    ["permissions", keys.permissions(), [{ _id: "getMyselfPermissions", baseUrl: base }]],
    ["organizations", keys.organizations(), [{ _id: "getOrganizations", baseUrl: base }]],
    ["projects of an organization", keys.projects("acme"), [{ _id: "getProjects", baseUrl: base, path: { orgName: "acme" } }]],
    ["roles of a scope", keys.roles("acme", "project"), [{ _id: "listRoles", baseUrl: base, path: { orgName: "acme" }, query: { scope: "project" } }]],
    ["organization members", keys.orgMembers("acme"), [{ _id: "listOrgMembers", baseUrl: base, path: { orgName: "acme" } }]],
    ["project members", keys.projectMembers("acme", "web"), [{ _id: "listProjectMembers", baseUrl: base, path: { orgName: "acme", projectName: "web" } }]],
    ["meeting list", keys.meetings.list("acme", "web", "UTC", { page: 1 }), ["desktop", "meetings", "list", "acme", "web", "UTC", { page: 1 }]],
    ["meeting detail", keys.meetings.detail("acme", "web", "m1"), ["desktop", "meetings", "details", "acme", "web", "m1"]],
    ["deals", keys.deals("acme", "web"), ["deals", "acme", "web"]],
    ["tasks", keys.tasks({ open: true }, "acme", "web"), ["tasks", { open: true }, "acme", "web"]],
    ["assistant chats", keys.agentChats("acme", "web", 20, 0), ["agentChats", "acme", "web", 20, 0]],
    ["one assistant chat", keys.agentChatDetail("acme", "web", "c1"), ["agentChatDetail", "acme", "web", "c1"]],
    ["organization title check", keys.checkOrgTitle("Acme"), ["checkOrgTitle", "Acme"]],
    ["person slug check", keys.checkPersonSlug("ann"), ["checkPersonSlug", "ann"]],
    ["methodologies", keys.brandMethodologies(), ["brandMethodologies"]],
    ["company search", keys.companySearch("ac"), ["companySearch", "ac"]],
  ])("%s", (_name, key, shape) => {
    expect(key).toEqual(shape);
  });

  it("invalidates a family by its shorter key and leaves the others", async () => {
    const queries = createQueryClient();
    const cached = [
      keys.integrations("acme", "web"),
      keys.integrations("acme", "app"),
      keys.allIntegrations(),
      keys.meetings.detail("acme", "web", "m1"),
      keys.meetings.list("acme", "web", "UTC", {}),
      keys.deals("acme", "web"),
    ];
    for (const k of cached) queries.setQueryData(k, 1);
    await queries.invalidateQueries({ queryKey: keys.integrations() });
    await queries.invalidateQueries({ queryKey: keys.meetings.lists() });
    const stale = cached.map((k) => queries.getQueryState(k)?.isInvalidated);
    expect(stale).toEqual([true, true, false, false, true, false]);
  });
});

describe("renaming a meeting", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    apiTokens.setApiToken(null);
  });

  it("makes the meeting's detail and the lists stale, and nothing else", async () => {
    apiTokens.setApiToken("jwt");
    vi.stubGlobal("fetch", vi.fn(async () => new Response("{}", { status: 200, headers: { "Content-Type": "application/json" } })));
    const queries = createQueryClient();
    const scope = { orgName: "acme", projectName: "web" };
    const cached = [keys.meetings.detail("acme", "web", "m1"), keys.meetings.detail("acme", "web", "m2"), keys.meetings.list("acme", "web", "UTC", {}), keys.me()];
    for (const k of cached) queries.setQueryData(k, 1);
    await renameMeeting(queries, scope, "m1", "Kick-off");
    expect(cached.map((k) => queries.getQueryState(k)?.isInvalidated)).toEqual([true, false, true, false]);
  });
});

describe("the mutation helper", () => {
  let queries: QueryClient;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queries}>
      <I18nextProvider i18n={createI18n()}>{children}</I18nextProvider>
    </QueryClientProvider>
  );
  beforeEach(() => {
    queries = createQueryClient();
    queries.setQueryData(keys.orgMembers("acme"), ["ann"]);
    queries.setQueryData(keys.orgInvites("acme"), []);
    queries.setQueryData(keys.me(), {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("makes its keys stale and says its success text after a success", async () => {
    const success = vi.spyOn(toast, "success").mockReturnValue(1);
    const { result } = renderHook(
      () =>
        useCloudMutation({
          fn: async (name: string) => ({ invited: name }),
          source: "invite",
          invalidates: [keys.orgMembers("acme"), keys.orgInvites("acme")],
          success: "common.copied",
        }),
      { wrapper },
    );
    await act(() => result.current.mutateAsync("bob"));
    expect([keys.orgMembers("acme"), keys.orgInvites("acme"), keys.me()].map((k) => queries.getQueryState(k)?.isInvalidated)).toEqual([true, true, false]);
    expect(success).toHaveBeenCalledWith("Copied!");
  });

  it("reports a failure once, shows the server's words or its own text, and makes nothing stale", async () => {
    const error = vi.spyOn(toast, "error").mockReturnValue(1);
    const capture = vi.spyOn(reporting, "captureError").mockImplementation(() => undefined);
    const serverSaid = new ApiError({ status: 409, url: "https://x.test/v1/acme/invites", message: "Conflict", body: { errors: [{ message: "Already invited" }] } });
    const failures: unknown[] = [serverSaid, new Error("network down")];
    const { result } = renderHook(
      () =>
        useCloudMutation({
          fn: async () => {
            throw failures.shift();
          },
          source: "invite",
          invalidates: [keys.orgMembers("acme")],
          error: "common.saveFailed",
        }),
      { wrapper },
    );
    await act(() => result.current.mutateAsync().catch(() => undefined));
    await act(() => result.current.mutateAsync().catch(() => undefined));
    expect(error.mock.calls.map((c) => c[0])).toEqual(["Already invited", "Couldn't save your changes. Please try again."]);
    expect(capture).toHaveBeenCalledTimes(2);
    expect(queries.getQueryState(keys.orgMembers("acme"))?.isInvalidated).toBe(false);
  });
});

describe("a query's loading and error states", () => {
  const q = (over: Partial<QueryLike<number[]>>): QueryLike<number[]> => ({ data: undefined, error: null, isError: false, isFetching: false, refetch: () => undefined, ...over });
  it.each<[string, QueryLike<number[]>, string]>([
    ["no data yet", q({ isFetching: true }), "loading"],
    ["failed with no data", q({ isError: true, error: new Error("x") }), "error"],
    ["data", q({ data: [1] }), "ready"],
    ["a failed refetch over data keeps the data", q({ data: [1], isError: true, error: new Error("x") }), "ready"],
  ])("%s", (_name, query, state) => {
    expect(queryView(query).state).toBe(state);
  });

  it("offers Retry while it failed without data, and refetches on it", async () => {
    const refetch = vi.fn();
    const i18n = createI18n();
    const { rerender } = render(
      <I18nextProvider i18n={i18n}>
        <QueryView query={q({ isError: true, error: new Error("x"), refetch })}>{(d: number[]) => <p>{d.length} rows</p>}</QueryView>
      </I18nextProvider>,
    );
    act(() => screen.getByRole("button", { name: "Retry" }).click());
    expect(refetch).toHaveBeenCalledTimes(1);
    rerender(
      <I18nextProvider i18n={i18n}>
        <QueryView query={q({ data: [1, 2], isError: true, error: new Error("x"), refetch })}>{(d: number[]) => <p>{d.length} rows</p>}</QueryView>
      </I18nextProvider>,
    );
    await waitFor(() => expect(screen.getByText("2 rows")).toBeTruthy());
    expect(screen.queryByRole("button", { name: "Retry" })).toBeNull();
  });
});
