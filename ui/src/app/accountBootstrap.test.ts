import { describe, expect, it } from "vitest";
import type { Me } from "../api/account";
import { bootstrapStep, bootstrapView, initialBootstrap, waitRound, type BootstrapEvent, type BootstrapFacts, type BootstrapState } from "./accountBootstrap";

const acme = { id: 1, name: "acme", title: "Acme", timezoneId: "Asia/Tokyo" };
const beta = { id: 2, name: "beta" };
const web = { id: 10, name: "web", currency: "EUR" };
const onboarded = (lastOrg: object | null, lastProject: object | null = null): Me => ({ personId: "p1", isOnBoarded: true, config: { lastOrg, lastProject } } as Me);
const denied = new Error("HTTP 401");

// Signed in, both lists in, the workspace confirmed: nothing left to decide.
const ready: BootstrapFacts = {
  me: onboarded({ name: "acme", id: 1 }, { name: "web" }),
  meError: null,
  meErrorStatus: undefined,
  organizations: [acme, beta],
  loading: false,
  failed: false,
  orgName: "acme",
  projectName: "web",
  confirmed: true,
  projects: [web],
  projectsPending: false,
  person: "p1",
};
const loading: BootstrapFacts = { ...ready, me: undefined, organizations: undefined, loading: true, confirmed: false, projects: undefined, projectsPending: true, orgName: "", projectName: "", person: null };
const seen = (facts: Partial<BootstrapFacts>): BootstrapEvent => ({ type: "seen", facts: { ...ready, ...facts } });

// Runs the events from the start and gives the last step.
function run(events: BootstrapEvent[], from: BootstrapState = initialBootstrap) {
  let state = from;
  const all = events.map((e) => {
    const step = bootstrapStep(state, e);
    state = step.state;
    return step;
  });
  return { state, effects: all.at(-1)!.effects, all };
}

describe("the account bootstrap's decisions", () => {
  it.each<[string, BootstrapEvent[], object]>([
    ["a 401 on the profile signs out", [seen({ me: undefined, meError: denied, meErrorStatus: 401, failed: true })], { signOut: true }],
    ["a 403 on the profile signs out", [seen({ me: undefined, meError: denied, meErrorStatus: 403, failed: true })], { signOut: true }],
    ["a 500 does not", [seen({ me: undefined, meError: denied, meErrorStatus: 500, failed: true })], {}],
    ["the same failure seen again signs out once", [seen({ me: undefined, meError: denied, meErrorStatus: 401 }), seen({ me: undefined, meError: denied, meErrorStatus: 401, loading: true })], {}],
    [
      "a new failure after a retry signs out again",
      [seen({ me: undefined, meError: denied, meErrorStatus: 401 }), seen({ me: undefined, meError: new Error("HTTP 401"), meErrorStatus: 401 })],
      { signOut: true },
    ],
    ["nothing is decided while the lists load", [{ type: "seen", facts: loading }], {}],
    [
      "an onboarded user whose organization is gone gets the first one, with nothing else until it is written",
      [seen({ me: onboarded({ name: "gone", id: 9 }), confirmed: false, orgName: "gone", projects: undefined })],
      { fixWorkspace: { kind: "organization", org: acme } },
    ],
    [
      "the confirmed organization's projects are awaited before deciding",
      [seen({ me: onboarded({ name: "acme", id: 1 }, { name: "gone" }), projects: undefined, projectsPending: true })],
      { warm: { orgName: "acme", projectName: "web", chats: true } },
    ],
    [
      "a project no longer listed is mended to the first, whole",
      [seen({ me: onboarded({ name: "acme", id: 1 }, { name: "gone" }), projectName: "gone" })],
      { fixWorkspace: { kind: "project", org: acme, project: web }, warm: { orgName: "acme", projectName: "gone", chats: true } },
    ],
    [
      "a user not onboarded keeps a stale organization: the regional formats follow at once",
      [seen({ me: { personId: "p1", config: { lastOrg: { name: "gone", id: 9 } } }, confirmed: false, orgName: "gone", projectName: "", projects: undefined })],
      { syncRegional: { person: "p1", currency: undefined } },
    ],
    [
      "a confirmed workspace: the regional formats with the project's currency, and the lists ahead",
      [seen({})],
      { syncRegional: { person: "p1", currency: "EUR" }, warm: { orgName: "acme", projectName: "web", chats: true } },
    ],
    [
      "the regional formats wait for the workspace fix's write, then follow",
      [seen({ me: onboarded({ name: "gone", id: 9 }), confirmed: false }), seen({ me: onboarded({ name: "gone", id: 9 }), confirmed: false }), { type: "workspaceWritten" }, seen({})],
      { syncRegional: { person: "p1", currency: "EUR" }, warm: { orgName: "acme", projectName: "web", chats: true } },
    ],
    ["the workspace is confirmed once per page", [seen({}), seen({ me: onboarded({ name: "gone", id: 9 }), confirmed: false, orgName: "x" })], {}],
    ["a user not onboarded gets no assistant chats", [seen({ me: { personId: "p1", config: { lastOrg: { name: "acme", id: 1 } } } })], { syncRegional: { person: "p1", currency: "EUR" }, warm: { orgName: "acme", projectName: "web", chats: false } }],
    ["a new workspace is fetched ahead again", [seen({}), seen({ projectName: "docs" })], { warm: { orgName: "acme", projectName: "docs", chats: true } }],
    ["Retry asks both lists again", [{ type: "timedOut" }, { type: "retry" }], { refetch: true }],
  ])("%s", (_name, events, effects) => {
    expect(run(events).effects).toEqual(effects);
  });

  it("gives up after the wait while loading, and Retry clears that and starts a new wait", () => {
    expect(waitRound(initialBootstrap, loading)).toBe(0);
    expect(waitRound(initialBootstrap, ready)).toBeNull();
    expect(bootstrapView(initialBootstrap, loading)).toBe("splash");
    const given = run([{ type: "seen", facts: loading }, { type: "timedOut" }]).state;
    expect(bootstrapView(given, loading)).toBe("error");
    expect(waitRound(given, loading)).toBeNull();
    const again = run([{ type: "retry" }], given).state;
    expect(bootstrapView(again, loading)).toBe("splash");
    expect(waitRound(again, loading)).toBe(1);
  });

  it.each<[string, Partial<BootstrapFacts>, boolean, string]>([
    ["both lists in", {}, false, "shell"],
    ["still loading", { loading: true }, false, "splash"],
    ["a failure with nothing to show", { failed: true }, false, "error"],
    ["a failure while loading", { failed: true, loading: true }, false, "error"],
    ["after the wait gave up", {}, true, "error"],
  ])("shows for %s", (_name, facts, timedOut, view) => {
    expect(bootstrapView({ ...initialBootstrap, timedOut }, { ...ready, ...facts })).toBe(view);
  });

  it("keeps its state as it was when nothing changed, so the window is not drawn again", () => {
    const first = run([seen({})]).state;
    expect(bootstrapStep(first, seen({})).state).toBe(first);
  });
});
