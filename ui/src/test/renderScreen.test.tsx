// @vitest-environment jsdom
import { screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useMe, useProjects } from "../api/account";
import { useSocketSend } from "../daemon/SocketSendContext";
import { appStore } from "../stores/appStore";
import { renderScreen } from "./renderScreen";

function Profile() {
  const me = useMe();
  const send = useSocketSend();
  if (me.isError) return <p role="alert">failed</p>;
  return (
    <button type="button" onClick={() => send({ type: "auth:me" })}>
      {me.data?.emailId ?? "loading"}
    </button>
  );
}

describe("the screen harness", () => {
  it("serves the cloud from its route table to the page's own client, and records the daemon's sends", async () => {
    const view = renderScreen(<Profile />, { cloud: { "GET /v1/me": { body: { emailId: "ada@example.com" } } }, app: { connected: true } });
    const button = await screen.findByRole("button", { name: "ada@example.com" });
    button.click();
    expect(view.daemon!.sent).toEqual([{ type: "auth:me" }]);
    expect(view.requests.map((r) => `${r.method} ${r.path}`)).toEqual(["GET /v1/me"]);
  });

  it("runs the production retry rule: a 404 is not asked again", async () => {
    function Projects() {
      const projects = useProjects("acme");
      return projects.isError ? <p role="alert">failed</p> : null;
    }
    const view = renderScreen(<Projects />, { cloud: {} });
    await screen.findByRole("alert");
    expect(view.requests.map((r) => `${r.method} ${r.path}`)).toEqual(["GET /v1/acme/projects"]);
  });

  it("starts every test from a fresh page", async () => {
    appStore.update("navigation", { activePanel: "deals" });
    renderScreen(<p>empty</p>);
    expect(appStore.getSnapshot().activePanel).toBeNull();
    await waitFor(() => expect(screen.getByText("empty")).toBeTruthy());
  });
});
