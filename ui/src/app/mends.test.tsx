// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { Profiler } from "react";
import { useLocation } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { keys } from "../api/keys";
import { apiTokens } from "../api/token";
import { ErrorBoundary } from "../components/ErrorBoundary";
import { createMockShellHost } from "../shell";
import { frameStore } from "../stores/frameStore";
import { renderScreen, type CloudRoutes, type RenderedScreen } from "../test/renderScreen";
import { RootGate } from "./RootGate";

// A prop-less leaf of the shell: the home screen, counted.
const leaf = vi.hoisted(() => ({ renders: 0 }));
vi.mock("../screens/home/HomeScreen", () => ({
  default: function Home() {
    leaf.renders++;
    return <p>home screen</p>;
  },
}));

const ME = { emailId: "ada@example.com", personId: "p-1", isOnBoarded: true, config: { lastOrg: { name: "acme", id: 1, title: "Acme" }, lastProject: { name: "web", id: 2 } } };
const cloud = (): CloudRoutes => ({
  "GET /v1/me": { body: ME },
  "PUT /v1/me": (r) => ({ body: { ...ME, ...(r.body as object) } }),
  "GET /v1/organizations": { body: [{ id: 1, name: "acme", title: "Acme" }] },
  "GET /v1/acme/projects": { body: [{ id: 2, name: "web" }] },
  "GET /v1/acme/members": { body: [] },
  "GET /v1/acme/projects/web/members": { body: [] },
  "GET /v1/acme/projects/web/agent-chats": { body: { chats: [] } },
});
const signedIn = { authResolved: true, loggedIn: true, authToken: "jwt", connected: true };

const shell = () => document.querySelector(".app-shell");
const quiet = (view: RenderedScreen) => waitFor(() => expect(view.queries.isFetching() + view.queries.isMutating()).toBe(0), { timeout: 10_000 });
const meSettled = (view: RenderedScreen) =>
  waitFor(() => expect(view.queries.getQueryState(keys.me())).toMatchObject({ status: "error", fetchStatus: "idle" }), { timeout: 20_000 });

describe("the main window's frame", () => {
  it("does not render the gate or the shell again for daemon messages they do not show", async () => {
    let commits = 0;
    const view = renderScreen(
      (link) => (
        <Profiler id="gate" onRender={() => commits++}>
          <RootGate link={link} />
        </Profiler>
      ),
      { cloud: cloud(), app: signedIn },
    );
    await screen.findByText("home screen", undefined, { timeout: 10_000 });
    await quiet(view);
    // The bootstrap's own writes settle first (the regional formats are written to the profile).
    await waitFor(
      async () => {
        const before = commits;
        await act(() => new Promise((r) => setTimeout(r, 200)));
        expect(commits).toBe(before);
      },
      { timeout: 10_000 },
    );
    commits = 0;
    leaf.renders = 0;
    for (let i = 1; i <= 30; i++) {
      act(() => view.daemon!.receive({ type: "audio:level", rms: i / 100 }));
      await act(() => new Promise((r) => setTimeout(r, 20)));
    }
    await waitFor(() => expect(frameStore.getSnapshot().audioLevel).toBe(0.3));
    expect({ commits, leaf: leaf.renders }).toEqual({ commits: 0, leaf: 0 });
  }, 30_000);

  it("keeps the shell when a background refetch of the profile fails, and shows the error only without a profile", async () => {
    const routes = cloud();
    const view = renderScreen((link) => <RootGate link={link} />, { cloud: routes, app: signedIn });
    await waitFor(() => expect(shell()).toBeTruthy(), { timeout: 10_000 });
    await quiet(view);
    routes["GET /v1/me"] = { status: 500, body: { errors: [{ message: "down" }] } };
    await act(() => view.queries.invalidateQueries({ queryKey: keys.me() }));
    await meSettled(view);
    expect(shell()).toBeTruthy();
    expect(screen.queryByText("Could not load your account")).toBeNull();
  }, 30_000);

  it("lets the user sign in again after Log Out: the link's own fields survive the reset", async () => {
    const routes = cloud();
    routes["GET /v1/me"] = { status: 500, body: {} };
    const host = createMockShellHost();
    host.handle("get_daemon_repair_status", () => 0);
    host.handle("request_daemon_logout", () => null);
    const view = renderScreen((link) => <RootGate link={link} />, { cloud: routes, app: signedIn, host });
    await screen.findByText("Could not load your account", undefined, { timeout: 20_000 });
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: "Log Out" })));
    await waitFor(() => expect(host.calls.some((c) => c.cmd === "request_daemon_logout")).toBe(true));
    expect(apiTokens.getApiToken()).toBeNull();
    // The daemon, still connected, says who is signed in now.
    act(() => view.daemon!.receive({ type: "auth:state", loggedIn: false }));
    const gate = await waitFor(() => {
      const g = document.querySelector('[data-gate="sign-in"]');
      expect(g).toBeTruthy();
      return g!;
    });
    expect(gate.getAttribute("data-mode")).toBe("login");
    expect(screen.getByLabelText("Email address")).toHaveProperty("disabled", false);
  }, 30_000);

  it("signs out from the error boundary as Log Out does: token and cloud cache gone, the daemon link kept", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const host = createMockShellHost();
    host.handle("request_daemon_logout", () => null);
    function Bomb(): never {
      throw new Error("render exploded");
    }
    const view = renderScreen(
      <ErrorBoundary window="main">
        <Bomb />
      </ErrorBoundary>,
      { cloud: cloud(), app: { ...signedIn, phase: "RECORDING" }, host },
    );
    view.queries.setQueryData(keys.me(), ME);
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: "Log out" })));
    await waitFor(() => expect(host.calls.some((c) => c.cmd === "request_daemon_logout")).toBe(true));
    await waitFor(() => expect(apiTokens.getApiToken()).toBeNull());
    expect(view.queries.getQueryCache().getAll()).toHaveLength(0);
    expect(frameStore.getSnapshot()).toMatchObject({ connected: true, statusState: "ok", phase: "RECORDING", loggedIn: false, authToken: null });
    vi.restoreAllMocks();
  });
});

function Where() {
  return <output data-testid="path">{useLocation().pathname}</output>;
}

describe("the account bootstrap", () => {
  it("sends a user not onboarded whose organization is gone to create a workspace, leaving the profile's scope as it is", async () => {
    const stale = { ...ME, isOnBoarded: false, config: { lastOrg: { name: "gone", id: 99, title: "Gone" }, lastProject: { name: "old", id: 5 } } };
    const routes: CloudRoutes = { ...cloud(), "GET /v1/me": { body: stale }, "GET /v1/organizations": { body: [{ id: 1, name: "acme", title: "Acme" }] } };
    const view = renderScreen(
      (link) => (
        <>
          <RootGate link={link} />
          <Where />
        </>
      ),
      { cloud: routes, app: signedIn, path: "/" },
    );
    await waitFor(() => expect(screen.getByTestId("path").textContent).toBe("/onboarding/workspace"), { timeout: 10_000 });
    await quiet(view);
    expect(screen.getByTestId("path").textContent).toBe("/onboarding/workspace");
    // Profile writes there may be (the regional formats), but none names another organization.
    const written = view.requests.filter((r) => r.method === "PUT" && r.path === "/v1/me").map((r) => (r.body as { config?: { lastOrg?: unknown } }).config?.lastOrg);
    expect(written.filter((o) => o !== undefined && JSON.stringify(o) !== JSON.stringify(stale.config.lastOrg))).toEqual([]);
  }, 30_000);

  it("mends an onboarded user's gone organization through the switch: the whole record, its first project, the whole config, the hud told", async () => {
    const stale = { ...ME, config: { regional: { currency: "EUR" }, lastOrg: { name: "gone", id: 99 }, lastProject: { name: "old", id: 5 } } };
    const acme = { id: 1, name: "acme", title: "Acme", timezoneId: "Asia/Tokyo" };
    let profile: Record<string, unknown> = stale;
    const routes: CloudRoutes = {
      ...cloud(),
      "GET /v1/me": () => ({ body: profile }),
      "PUT /v1/me": (r) => ((profile = { ...profile, ...(r.body as object) }), { body: profile }),
      "GET /v1/organizations": { body: [acme] },
      "GET /v1/acme/projects": { body: [{ id: 2, name: "web", dealPipelineSettings: { stages: { "1": { name: "Custom" } } } }] },
    };
    const view = renderScreen((link) => <RootGate link={link} />, { cloud: routes, app: signedIn });
    const hud: unknown[] = [];
    void view.host.window("hud").listen("hud:org-project-changed", (p) => hud.push(p));
    await waitFor(() => expect(hud).toEqual([{ orgName: "acme", projectName: "web" }]), { timeout: 10_000 });
    const put = view.requests.find((r) => r.method === "PUT" && r.path === "/v1/me")!;
    expect(put.body).toEqual({
      config: { regional: { currency: "EUR" }, lastOrg: acme, lastProject: { id: 2, name: "web", dealPipelineSettings: { stages: { "1": { name: "Custom" } } } } },
    });
  }, 30_000);
});
