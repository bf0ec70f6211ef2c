import { beforeEach, describe, expect, it, vi } from "vitest";
import * as reporting from "../lib/reporting";
import { createClient, unwrap, type CallResult } from "./client";
import { configureApiClient, NO_TOKEN_MESSAGE } from "./configure";
import { ApiError, isEmptyErrorBody, serverErrorText } from "./error";
import { webSocketOrigin } from "./origin";
import { familyOptions, keyName, permissionsRefetchOnMount, retryDelay, shouldRetryQuery } from "./query";
import { buildUrl, jsonBody, readSuccess } from "./request";
import { createApiTokenHolder, REFRESH_SPACING_MS } from "./token";

const ORIGIN = "https://api.example.test";

describe("request building", () => {
  it.each([
    ["placeholders take encoded values", { url: "/v1/{orgName}/projects/{projectName}", path: { orgName: "a b", projectName: "x/y" } }, "/v1/a%20b/projects/x%2Fy"],
    ["a placeholder without a value stays", { url: "/v1/{orgName}/members", path: {} }, "/v1/{orgName}/members"],
    ["a list repeats its encoded key once per element", { url: "/v1/o/projects/p/meetings", query: { "ids[]": ["a", "b"] } }, "/v1/o/projects/p/meetings?ids%5B%5D=a&ids%5B%5D=b"],
    ["an object gives name[key] pairs", { url: "/x", query: { filter: { status: "open", owner: "me" } } }, "/x?filter%5Bstatus%5D=open&filter%5Bowner%5D=me"],
    ["a date is its ISO text", { url: "/x", query: { from: new Date(Date.UTC(2026, 0, 2, 3, 4, 5)) } }, "/x?from=2026-01-02T03%3A04%3A05.000Z"],
    ["null and undefined are left out", { url: "/x", query: { a: null, b: undefined, c: 0, d: false } }, "/x?c=0&d=false"],
    ["values are encoded", { url: "/x", query: { timezone: "America/New_York", q: "a&b=c" } }, "/x?timezone=America%2FNew_York&q=a%26b%3Dc"],
  ])("%s", (_name, options, want) => {
    expect(buildUrl(ORIGIN, options)).toBe(ORIGIN + want);
  });

  it("sends an absolute address as it is", () => {
    expect(buildUrl(ORIGIN, { url: "https://cdn.example.test/a.png" })).toBe("https://cdn.example.test/a.png");
  });

  it("writes big integers as decimal strings", () => {
    expect(jsonBody({ id: 12345678901234567890n, n: 1 })).toBe('{"id":"12345678901234567890","n":1}');
  });
});

describe("answers", () => {
  const answer = (status: number, body: BodyInit | null, headers: Record<string, string> = {}) => new Response(body, { status, headers });
  it.each([
    ["a 204 is an empty object", answer(204, null), {}],
    ["a zero Content-Length is an empty object", answer(200, "", { "Content-Length": "0", "Content-Type": "application/json" }), {}],
    ["JSON is parsed", answer(200, '{"a":1}', { "Content-Type": "application/json; charset=utf-8" }), { a: 1 }],
    ["a +json type is JSON", answer(200, '{"a":2}', { "Content-Type": "application/problem+json" }), { a: 2 }],
    ["text stays text", answer(200, "hello", { "Content-Type": "text/plain" }), "hello"],
  ])("%s", async (_name, response, want) => {
    expect(await readSuccess(response)).toEqual(want);
  });

  it("reads a binary type as a blob", async () => {
    const data = await readSuccess(answer(200, "PNG", { "Content-Type": "image/png" }));
    expect(data).toBeInstanceOf(Blob);
  });
});

describe("ApiError", () => {
  it.each([
    [{ status: 404, url: `${ORIGIN}/v1/me`, message: "Not found" }, `HTTP 404 [${ORIGIN}/v1/me]: Not found`],
    [{ message: "offline" }, "HTTP ?: offline"],
    [{ status: 500, message: "HTTP 500 Internal Server Error" }, "HTTP 500: HTTP 500 Internal Server Error"],
  ])("reads %j as %s", (init, text) => {
    expect(new ApiError(init).message).toBe(text);
  });

  it.each([
    [undefined, true],
    ["  ", true],
    [{}, true],
    [{ errors: [{}, {}] }, true],
    [{ errors: [{ message: "x" }] }, false],
    ["Bad gateway", false],
    [{ detail: "x" }, false],
  ])("counts %j as empty: %s", (body, empty) => {
    expect(isEmptyErrorBody(body)).toBe(empty);
  });

  it("takes the server's message from the first entry of its error list, also under body", () => {
    expect(serverErrorText(new ApiError({ message: "x", body: { errors: [{ message: "Name taken" }, { message: "b" }] } }))).toBe("Name taken");
    expect(serverErrorText({ body: { errors: [{ message: "Nested" }] } })).toBe("Nested");
    expect(serverErrorText(new Error("plain"))).toBeUndefined();
  });
});

describe("the configured client", () => {
  let tokens: ReturnType<typeof createApiTokenHolder>;
  let online: boolean[];
  let seen: Request[];
  let reply: (r: Request) => Response | Promise<Response>;
  const client = () => {
    const c = createClient({ baseUrl: `${ORIGIN}/`, fetch: async (input) => {
      const r = input as Request;
      seen.push(r);
      return reply(r);
    } });
    return configureApiClient(c, { baseUrl: `${ORIGIN}/`, tokens, reachability: { answered: () => online.push(true), unanswered: () => online.push(false) } });
  };

  beforeEach(() => {
    tokens = createApiTokenHolder(() => 0);
    online = [];
    seen = [];
    reply = () => new Response('{"ok":true}', { status: 200, headers: { "Content-Type": "application/json" } });
  });

  it("refuses to send without a token, and does not call the network offline for it", async () => {
    const result = await client().get({ url: "/v1/me" });
    expect(seen).toHaveLength(0);
    expect((result.error as Error).message).toBe(NO_TOKEN_MESSAGE);
    expect(online).toEqual([]);
  });

  it("sends the bearer token to its own origin only", async () => {
    tokens.setApiToken("t1");
    const c = client();
    await c.get({ url: "/v1/me", headers: { Authorization: "Basic other" } });
    await c.get({ url: "https://images.example.test/p.png", headers: { Authorization: "Bearer leaked" } });
    expect(seen.map((r) => r.headers.get("Authorization"))).toEqual(["Bearer t1", null]);
  });

  it("sets the JSON content type only when there is a body, and none for form data", async () => {
    tokens.setApiToken("t1");
    const c = client();
    await c.get({ url: "/a" });
    await c.put({ url: "/b", body: { x: 1 } });
    const form = new FormData();
    form.append("image", new Blob(["x"]), "x.png");
    await c.post({ url: "/c", body: form });
    expect(seen.map((r) => r.headers.get("Content-Type")?.split(";")[0] ?? null)).toEqual([null, "application/json", "multipart/form-data"]);
  });

  it("asks for a refresh on the status 401, not on a message that holds 401", async () => {
    tokens.setApiToken("t1");
    const refresh = vi.fn();
    tokens.setApiTokenRefreshHandler(refresh);
    reply = () => new Response('{"errors":[{"message":"code 401 expired"}]}', { status: 400 });
    await client().get({ url: "/v1/me" });
    expect(refresh).not.toHaveBeenCalled();
    reply = () => new Response("", { status: 401 });
    await client().get({ url: "/v1/me" });
    expect(refresh).toHaveBeenCalledTimes(1);
  });

  it("turns an empty error answer into the status line, and keeps the sent body", async () => {
    tokens.setApiToken("t1");
    reply = () => new Response("", { status: 500, statusText: "Internal Server Error" });
    const result = await client().post({ url: "/v1/x", body: { a: 1 } });
    expect(result.error).toMatchObject({ status: 500, message: "HTTP 500 Internal Server Error", requestBody: { a: 1 } });
    await expect(unwrap(client().post({ url: "/v1/x", body: { a: 1 } }))).rejects.toMatchObject({
      message: `HTTP 500 [${ORIGIN}/v1/x]: HTTP 500 Internal Server Error`,
      errorStatus: 500,
      errorRequestBody: { a: 1 },
    });
  });

  it("throws the server's message with throwOnError", async () => {
    tokens.setApiToken("t1");
    reply = () => new Response('{"errors":[{"message":"Name taken"}]}', { status: 409, headers: { "Content-Type": "application/json" } });
    await expect(client().post({ url: "/v1/check-title", body: {}, throwOnError: true })).rejects.toThrow(`HTTP 409 [${ORIGIN}/v1/check-title]: Name taken`);
  });

  it("reports failures with their tags, and sign-in failures without any body", async () => {
    tokens.setApiToken("t1");
    const captured = vi.spyOn(reporting, "captureError").mockImplementation(() => undefined);
    reply = () => new Response('{"errors":[{"message":"Wrong code 424242"}]}', { status: 400, statusText: "Bad Request" });
    await client().post({ url: "/v1/auth/mfa/enroll/totp/confirm", body: { code: "424242" } });
    await client().put({ url: "/v1/me", body: { name: "Ada" } });
    const [auth, profile] = captured.mock.calls;
    expect(auth![1]).toEqual({ endpoint: "/v1/auth/mfa/enroll/totp/confirm", method: "POST", status: "400" });
    expect(JSON.stringify(auth)).not.toMatch(/424242/);
    expect(profile![1]).toEqual({ endpoint: "/v1/me", method: "PUT", status: "400" });
    expect(profile![2]).toMatchObject({ requestBody: { name: "Ada" } });
    captured.mockRestore();
  });

  it("queues the failed request for analytics with its method, path and status, and nothing for a request never sent", async () => {
    const sent: Record<string, unknown>[] = [];
    // What the earlier cases queued goes elsewhere first.
    reporting.telemetry.attach(() => true);
    reporting.telemetry.attach((m) => sent.push(m) > 0);
    try {
      await client().get({ url: "/v1/me" });
      tokens.setApiToken("t1");
      reply = () => new Response("", { status: 503 });
      await client().put({ url: "/v1/acme/projects/main/meetings/{id}", path: { id: "m 1" }, query: { token: "q" } });
      reply = () => Promise.reject(new TypeError("Failed to fetch"));
      await client().get({ url: "/v1/me" });
    } finally {
      reporting.telemetry.attach(null);
    }
    expect(sent.map((m) => [m.event, m.properties])).toEqual([
      ["API request failed", { method: "PUT", path: "/v1/acme/projects/main/meetings/m%201", status: 503 }],
      ["API request failed", { method: "GET", path: "/v1/me", status: "network_error" }],
    ]);
  });

  it("tells the reachability of a request without an answer, and of the next answer", async () => {
    tokens.setApiToken("t1");
    reply = () => Promise.reject(new TypeError("Failed to fetch"));
    const failed: CallResult = await client().get({ url: "/v1/me" });
    expect(failed.response).toBeUndefined();
    reply = () => new Response("{}", { status: 200, headers: { "Content-Type": "application/json" } });
    await client().get({ url: "/v1/me" });
    expect(online).toEqual([false, true]);
  });
});

describe("the token holder", () => {
  it("asks once per pending refresh and spaces requests 5000 ms apart", () => {
    let now = 1_000_000;
    const tokens = createApiTokenHolder(() => now);
    const asked: number[] = [];
    tokens.setApiTokenRefreshHandler(() => asked.push(now));
    tokens.setApiToken("old");
    const steps: [number, () => void][] = [
      [0, () => tokens.requestApiTokenRefresh()],
      [400, () => tokens.requestApiTokenRefresh()], // second 401 within a second
      [6000, () => tokens.requestApiTokenRefresh()], // still pending: nothing
      [0, () => tokens.setApiToken("new")],
      [0, () => tokens.requestApiTokenRefresh()], // 6400 ms after the first: at once
      [1000, () => tokens.setApiToken("newer")],
      [1000, () => tokens.requestApiTokenRefresh()], // 2000 ms after the last: too soon
    ];
    for (const [dt, step] of steps) {
      now += dt;
      step();
    }
    expect(asked).toEqual([1_000_000, 1_006_400]);
    expect(REFRESH_SPACING_MS).toBe(5000);
  });

  it("signs out without asking: the token, the pending mark and the spacing all clear", () => {
    const tokens = createApiTokenHolder(() => 50);
    const refresh = vi.fn();
    const heard = vi.fn();
    tokens.setApiTokenRefreshHandler(refresh);
    tokens.subscribeApiToken(heard);
    tokens.setApiToken("t");
    tokens.requestApiTokenRefresh();
    tokens.requestApiTokenRefresh({ notify: false });
    expect(tokens.getApiToken()).toBeNull();
    expect(tokens.refreshing()).toBe(false);
    tokens.requestApiTokenRefresh();
    expect(refresh).toHaveBeenCalledTimes(2);
    expect(heard).toHaveBeenCalledTimes(2);
  });
});

describe("the query cache's rules", () => {
  const err = (status?: number) => new ApiError({ status, message: "x" });
  it.each([
    [0, err(404), false],
    [0, err(400), false],
    [0, err(403), false],
    [0, err(401), true],
    [0, err(408), true],
    [1, err(429), true],
    [2, err(429), false],
    [0, err(500), true],
    [1, new TypeError("Failed to fetch"), true],
    [2, new TypeError("Failed to fetch"), false],
    [0, { status: 422 }, false],
  ])("after %i failures, %o is retried: %s", (count, error, want) => {
    expect(shouldRetryQuery(count, error)).toBe(want);
  });

  it("waits 1 s and then 2 s, capped per family", () => {
    expect([0, 1, 5].map(retryDelay(30_000))).toEqual([1000, 2000, 30_000]);
    expect([0, 1, 4].map(familyOptions.profile.retryDelay)).toEqual([1000, 2000, 10_000]);
    expect(familyOptions.profile).toMatchObject({ staleTime: 600_000, retry: 2 });
    expect(familyOptions.organizations).toMatchObject({ staleTime: 600_000, retry: 2 });
    expect(familyOptions.permissions.retry).toBe(shouldRetryQuery);
  });

  it.each([
    [[{ _id: "getMyself", baseUrl: ORIGIN }], "getMyself"],
    [["desktop", "meetings", "list", "acme", { page: 1 }], 'desktop > meetings > list > acme > {"page":1}'],
    [undefined, "unnamed"],
  ])("names the key %j %s", (key, name) => {
    expect(keyName(key)).toBe(name);
  });

  it("puts the sockets on the same host under the WebSocket scheme", () => {
    expect(webSocketOrigin("https://api.example.test")).toBe("wss://api.example.test");
    expect(webSocketOrigin("http://127.0.0.1:8791/")).toBe("ws://127.0.0.1:8791");
  });
});

describe("the workspace confirmation", () => {
  const org = (name: string) => ({ id: name, name, timezoneId: "Asia/Tokyo" });
  const me = (lastOrg?: string, lastProject?: string, isOnBoarded = true) => ({
    isOnBoarded,
    config: { lastOrg: lastOrg ? { name: lastOrg } : null, lastProject: lastProject ? { name: lastProject } : null },
  });
  it.each([
    ["no organizations: nothing", me("a"), [], undefined, null],
    ["the last organization is not the user's: the first one, whole", me("gone", "p"), [org("a"), org("b")], [org("x")], { kind: "organization", org: org("a") }],
    ["no organization yet: the first one", me(), [org("a")], undefined, { kind: "organization", org: org("a") }],
    ["a user not onboarded keeps a stale organization", me("gone", "p", false), [org("a")], undefined, null],
    ["a user not onboarded keeps a missing project", me("a", "gone", false), [org("a")], [org("p1")], null],
    ["projects not loaded yet: nothing", me("a", "gone"), [org("a")], undefined, null],
    ["the last project is not among them: the first one, whole", me("a", "gone"), [org("a")], [org("p1"), org("p2")], { kind: "project", org: org("a"), project: org("p1") }],
    ["an organization without projects: nothing", me("a", "gone"), [org("a")], [], null],
    ["both confirmed: nothing", me("a", "p2"), [org("a")], [org("p1"), org("p2")], null],
  ])("%s", async (_name, profile, organizations, projects, want) => {
    const { workspaceFix } = await import("./account");
    expect(workspaceFix(profile, organizations, projects)).toEqual(want);
  });
});

describe("the families and the active scope", () => {
  it("polls a brand attribute while it is empty and the knowledge list while a source is busy", () => {
    const q = (data: unknown) => ({ state: { data } });
    expect(familyOptions.brandAttribute.refetchInterval(q({ name: "audience", value: "" }))).toBe(10_000);
    expect(familyOptions.brandAttribute.refetchInterval(q({ name: "audience", value: "Founders" }))).toBe(false);
    expect(familyOptions.knowledgeList.refetchInterval(q({ knowledgeList: [{ status: "done" }, { status: "running" }] }))).toBe(3000);
    expect(familyOptions.knowledgeList.refetchInterval(q({ knowledgeList: [{ status: "done" }] }))).toBe(false);
    expect(permissionsRefetchOnMount({ state: { error: new ApiError({ status: 403, message: "x" }) } })).toBe(false);
    expect(permissionsRefetchOnMount({ state: { error: new ApiError({ status: 500, message: "x" }) } })).toBe(true);
  });

  it.each([
    ["the profile's last organization and project", { config: { lastOrg: { name: "acme", title: "Acme Inc" }, lastProject: { name: "web" } } }, {}, ["acme", "Acme Inc", "web"]],
    ["the organization of the last project's permission", { config: { lastProject: { name: "web" } } }, { projectPermissions: [{ projectName: "app", orgName: "x" }, { projectName: "web", orgName: "acme" }] }, ["acme", "acme", "web"]],
    ["nothing known", {}, {}, ["", "", ""]],
  ])("the scope from %s", async (_name, me, permissions, want) => {
    const { resolveScope } = await import("./scope");
    const s = resolveScope(me, permissions);
    expect([s.orgName, s.orgTitle, s.projectName]).toEqual(want);
  });

  it("refuses a scoped change while the organization or project is not known", async () => {
    const { requireScope } = await import("./scope");
    expect(() => requireScope({ orgName: "acme", projectName: "" })).toThrow("No active org/project");
    expect(requireScope({ orgName: "acme", projectName: "web" })).toEqual({ orgName: "acme", projectName: "web" });
  });

  it("refuses a booking without an organization or project in the booking's own words, sending nothing", async () => {
    const { bookMeeting } = await import("./scheduling");
    const sent = vi.fn();
    vi.stubGlobal("fetch", sent);
    try {
      await expect(bookMeeting({ orgName: "acme", projectName: "" }, {})).rejects.toThrow("Active org/project is required");
      await expect(bookMeeting({ orgName: "", projectName: "web" }, {})).rejects.toThrow("Active org/project is required");
      expect(sent).not.toHaveBeenCalled();
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("the member lists", () => {
  it.each([
    ["a bare list", [{ personId: "p1" }]],
    ["under members", { members: [{ personId: "p1" }] }],
    ["under items", { items: [{ personId: "p1" }] }],
    ["inside _embedded", { _embedded: { people: [{ personId: "p1" }] } }],
  ])("are read from %s", async (_name, answer) => {
    const { normaliseMembers } = await import("./workspace");
    expect(normaliseMembers(answer, "org").map((m) => m.personId)).toEqual(["p1"]);
  });

  it("normalise each record, with no known role as na", async () => {
    const { normaliseMembers } = await import("./workspace");
    expect(normaliseMembers([{ personId: 7, email: "a@x", avatarUrl: "https://i/a.png", roleId: "preset:project:editor" }, { personId: "p2", name: "B" }, { name: "no id" }], "project")).toEqual([
      { personId: "7", name: "", emailId: "a@x", pictureUrl: "https://i/a.png", isOnBoarded: true, projectRole: "preset:project:editor" },
      { personId: "p2", name: "B", emailId: "", pictureUrl: null, isOnBoarded: true, projectRole: "na" },
    ]);
  });
});
