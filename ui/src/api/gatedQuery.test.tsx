// @vitest-environment jsdom
import { act, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { useGatedQueries, useGatedQuery } from "./gatedQuery";
import { keys } from "./keys";
import { apiTokens } from "./token";
import { platformClient } from "./clients";

const orgsQuery = (name: string) => ({
  queryKey: keys.projects(name),
  queryFn: ({ signal }: { signal: AbortSignal }) => platformClient.unwrap<unknown[]>(platformClient.get({ url: "/v1/{orgName}/projects", path: { orgName: name }, signal })),
});

function One({ when }: { when: boolean }) {
  const q = useGatedQuery(orgsQuery("acme"), when);
  return <p>{q.data ? `got ${q.data.length}` : "none"}</p>;
}
function Two() {
  const qs = useGatedQueries([orgsQuery("acme"), orgsQuery("zen")]);
  return <p>{qs.every((q) => q.data) ? "both" : "waiting"}</p>;
}

describe("the token-gated queries", () => {
  it("send nothing without a token, start when one arrives, and keep the caller's own condition", async () => {
    const cloud = { "GET /v1/acme/projects": { body: [1, 2] }, "GET /v1/zen/projects": { body: [] } };
    const page = renderScreen(
      <>
        <One when={true} />
        <Two />
      </>,
      { cloud, token: null },
    );
    // Not even tried: a try without a token would fail before it is sent.
    for (const org of ["acme", "zen"]) expect(page.queries.getQueryState(keys.projects(org))).toMatchObject({ fetchStatus: "idle", fetchFailureCount: 0 });
    act(() => apiTokens.setApiToken("jwt"));
    await screen.findByText("got 2");
    await screen.findByText("both");
    expect(page.requests.map((r) => r.path).sort()).toEqual(["/v1/acme/projects", "/v1/zen/projects"]);
  });

  it("holds a query back while the caller's condition is false, with a token", async () => {
    const page = renderScreen(<One when={false} />, { cloud: { "GET /v1/acme/projects": { body: [1] } } });
    page.rerender(<One when={false} />);
    expect(page.requests).toEqual([]);
    page.rerender(<One when={true} />);
    await waitFor(() => expect(page.requests).toHaveLength(1));
  });
});
