// @vitest-environment jsdom
// A cloud that answers the profile with null, or takes a request and never answers: the screens
// end their waiting with their error and its Retry.
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { Route, Routes } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { platformClient } from "../api/clients";
import { REQUEST_TIMEOUT_MS } from "../api/client";
import { configureFormatters } from "../lib/format";
import { renderScreen, type CloudRoutes } from "../test/renderScreen";
import MeetingsScreen from "../screens/meetings/MeetingsScreen";
import { RootGate } from "./RootGate";

vi.mock("../screens/home/HomeScreen", () => ({ default: () => <p>home screen</p> }));

const ME = { emailId: "ada@example.com", personId: "p-1", isOnBoarded: true, config: { lastOrg: { name: "acme", id: 1, title: "Acme" }, lastProject: { name: "web", id: 2 } } };
const cloud = (me: CloudRoutes[string]): CloudRoutes => ({
  "GET /v1/me": me,
  "GET /v1/myself": { body: { projectPermissions: [{ orgName: "acme", projectName: "web", roleId: "preset:project:owner" }] } },
  "GET /v1/organizations": { body: [{ id: 1, name: "acme", title: "Acme" }] },
  "GET /v1/acme/projects": { body: [{ id: 2, name: "web" }] },
  "GET /v1/acme/members": { body: [] },
  "GET /v1/acme/projects/web/members": { body: [] },
  "GET /v1/acme/projects/web/agent-chats": { body: { chats: [] } },
  "GET /v1/integrations": { body: { _embedded: { integrations: [] } } },
});
const signedIn = { authResolved: true, loggedIn: true, authToken: "jwt", connected: true };

afterEach(() => platformClient.setConfig({ timeoutMs: REQUEST_TIMEOUT_MS }));

describe("a cloud that answers badly or not at all", () => {
  it("a profile answered null is a failure with Retry, well before the bootstrap's own limit, and Retry gets the shell", async () => {
    let answer: unknown = null;
    renderScreen((link) => <RootGate link={link} />, { cloud: cloud(() => ({ body: answer })), app: signedIn });
    // The bootstrap gives up by itself after 20 s; the unreadable answer fails within the retries.
    const retry = await screen.findByRole("button", { name: "Retry" }, { timeout: 15_000 });
    expect(screen.getByText("Could not load your account")).toBeTruthy();
    answer = ME;
    fireEvent.click(retry);
    await waitFor(() => expect(document.querySelector(".app-shell")).toBeTruthy(), { timeout: 15_000 });
  }, 40_000);

  it("a meeting list the cloud takes and never answers ends in the list's error with Retry", async () => {
    configureFormatters(() => ({ locale: "en-US" }));
    // The bound made short for the test; the retries keep their own delays.
    platformClient.setConfig({ timeoutMs: 200 });
    const routes: CloudRoutes = {
      ...cloud({ body: ME }),
      "GET /v1/acme/projects/web/meetings/attributes": { body: { attributes: ["id", "title", "status", "startTime"] } },
      "POST /v1/acme/projects/web/meetings/list": () => new Promise(() => undefined),
    };
    renderScreen(
      <Routes>
        <Route path="/meetings" element={<MeetingsScreen />} />
      </Routes>,
      { path: "/meetings", cloud: routes },
    );
    expect(await screen.findByText("Failed to load meetings.", undefined, { timeout: 15_000 })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Retry" })).toBeTruthy();
  }, 40_000);
});
