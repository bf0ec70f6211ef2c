// @vitest-environment jsdom
import { act, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { useAgentChat } from "./agentChat";
import { keys } from "./keys";
import { readScope, switchOrganization, switchProject, useScope } from "./scope";

const me = { personId: 1, emailId: "ada@example.com", config: { lastOrg: { id: 1, name: "acme", title: "Acme" }, lastProject: { id: 7, name: "main" } } };

function ScopeLine() {
  const s = useScope();
  return <p>{s.ready ? `scope ${s.orgName}/${s.projectName}` : "no scope"}</p>;
}

describe("the active scope", () => {
  it("takes the organization of the last project's permission entry when the profile names none", async () => {
    const view = renderScreen(<ScopeLine />, {
      cloud: {
        "GET /v1/me": { body: { ...me, config: { lastProject: { id: 7, name: "main" } } } },
        "GET /v1/myself": { body: { projectPermissions: [{ projectName: "other", orgName: "zen" }, { projectName: "main", orgName: "acme", roleId: "preset:project:owner" }] } },
      },
    });
    await screen.findByText("scope acme/main");
    expect(readScope(view.queries)).toMatchObject({ orgName: "acme", projectName: "main", ready: true });
  });

  it("asks for no permissions when the profile names its organization", async () => {
    const view = renderScreen(<ScopeLine />, { cloud: { "GET /v1/me": { body: me } } });
    await screen.findByText("scope acme/main");
    expect(view.requests.map((r) => r.path)).toEqual(["/v1/me"]);
  });
});

describe("the switches load the new project's integrations ahead", () => {
  it.each([
    ["a project", (v: ReturnType<typeof renderScreen>) => switchProject(v.queries, { id: 8, name: "web" }), "/v1/acme/projects/web/integrations"],
    ["an organization", (v: ReturnType<typeof renderScreen>) => switchOrganization(v.queries, { id: 2, name: "beta" }), "/v1/beta/projects/first/integrations"],
  ])("%s", async (_name, doSwitch, path) => {
    const view = renderScreen(<div />, {
      cloud: {
        "PUT /v1/me": (r) => ({ body: r.body }),
        "GET /v1/beta/projects": { body: [{ id: 30, name: "first" }] },
        [`GET ${path}`]: { body: { _embedded: { integrations: [{ id: "i1", type: "google" }] } } },
      },
    });
    view.queries.setQueryData(keys.me(), me);
    await doSwitch(view);
    const [, orgName, , projectName] = path.split("/").slice(1);
    await waitFor(() => expect(view.queries.getQueryData(keys.integrations(orgName, projectName))).toEqual([{ id: "i1", type: "google" }]));
    expect(view.requests.some((r) => r.path === "/v1/integrations")).toBe(false);
    // A connected calendar makes the list stale again.
    act(() => view.daemon!.receive({ type: "calendar:connected", provider: "google" }));
    expect(view.queries.getQueryState(keys.integrations(orgName, projectName))?.isInvalidated).toBe(true);
  });
});

function Chat({ id }: { id: string }) {
  const chat = useAgentChat(id);
  return <p>{chat.data ? `${chat.data.summary}: ${chat.data.messages.map((m) => `${m.role}=${m.message}`).join(", ")}` : "none"}</p>;
}

describe("one assistant chat", () => {
  it("is read from the project's chat by its id", async () => {
    const view = renderScreen(<Chat id="c 1" />, {
      cloud: {
        "GET /v1/me": { body: me },
        "GET /v1/acme/projects/main/agent-chats/c%201": {
          body: { summary: "Pricing", created_at: "2026-01-02", messages: [{ role: "user", message: "Hi", message_id: 5 }, { role: "assistant", message: 42 }, "junk"] },
        },
      },
    });
    await screen.findByText("Pricing: user=Hi, assistant=");
    const asked = view.requests.find((r) => r.path.includes("agent-chats"));
    expect(asked?.path).toBe("/v1/acme/projects/main/agent-chats/c%201");
    expect(view.queries.getQueryData(keys.agentChatDetail("acme", "main", "c 1"))).toMatchObject({ createdAt: "2026-01-02", messages: [{ messageId: "5" }, { message: "" }] });
  });
});
