import { describe, expect, it } from "vitest";
import { onboardingFacts, orgConfirmed, sameOrg, workspaceFix, type Me, type Organization } from "../api/account";
import { onboardingRedirect, type RedirectInput } from "./onboardingRedirect";

const base: RedirectInput = {
  loading: false,
  failed: false,
  deleting: false,
  onboarded: false,
  hasWorkspace: false,
  hasOrganizations: false,
  path: "/",
  lastTarget: null,
};
const WS = "/onboarding/workspace";
const BI = "/onboarding/brand-intel";

describe("the onboarding redirect", () => {
  it.each<[string, Partial<RedirectInput>, string | null]>([
    // 1: not onboarded, with a workspace
    ["1: not onboarded with a workspace stays on brand intel", { hasWorkspace: true, path: BI }, null],
    ["1: from the workspace step to brand intel", { hasWorkspace: true, path: WS }, BI],
    ["1: from /meetings to brand intel", { hasWorkspace: true, path: "/meetings" }, BI],
    ["1: from home to brand intel", { hasWorkspace: true, path: "/" }, BI],
    // 2: not onboarded, without a workspace
    ["2: from brand intel back to the workspace step", { path: BI }, WS],
    ["2: stays on the workspace step", { path: WS }, null],
    ["2: stays on another onboarding path", { path: "/onboarding" }, null],
    ["2: from home to the workspace step", { path: "/" }, WS],
    ["2: from a meeting to the workspace step", { path: "/meetings/x" }, WS],
    ["2: organizations alone make no workspace", { hasOrganizations: true, path: "/deals" }, WS],
    // 3: onboarded, with a workspace or organizations
    ["3: an onboarded user on the workspace step goes home", { onboarded: true, hasWorkspace: true, path: WS }, "/"],
    ["3: an onboarded user on brand intel goes home", { onboarded: true, hasOrganizations: true, path: BI }, "/"],
    ["3: an unknown path goes home", { onboarded: true, hasWorkspace: true, path: "/nowhere" }, "/"],
    ["3: a known route stays", { onboarded: true, hasWorkspace: true, path: "/meetings" }, null],
    ["3: a meeting's detail stays", { onboarded: true, hasWorkspace: true, path: "/meetings/x" }, null],
    ["3: /pipeline and /audio are known", { onboarded: true, hasOrganizations: true, path: "/pipeline" }, null],
    ["3: home stays", { onboarded: true, hasWorkspace: true, path: "/" }, null],
    // 4: onboarded with neither
    ["4: an onboarded user with nothing goes to the workspace step", { onboarded: true, path: "/tasks" }, WS],
    ["4: and stays on an onboarding path", { onboarded: true, path: BI }, null],
    // nothing while the queries load or failed, or an account deletion runs
    ["the queries loading", { loading: true, path: "/" }, null],
    ["a failed query", { failed: true, path: "/" }, null],
    ["an account deletion running", { deleting: true, onboarded: true, path: WS }, null],
    // a navigation already on its way is not made again
    ["a pending target", { hasWorkspace: true, path: WS, lastTarget: BI }, null],
  ])("%s", (_name, input, want) => {
    expect(onboardingRedirect({ ...base, ...input }).navigate).toBe(want);
  });

  it("remembers its target until the path or the target reaches it, then goes there again when needed", () => {
    const first = onboardingRedirect({ ...base, path: "/" });
    expect(first).toEqual({ navigate: WS, lastTarget: WS });
    // A second evaluation before the path changed: not again, and the memory is spent.
    const again = onboardingRedirect({ ...base, path: "/", lastTarget: first.lastTarget });
    expect(again).toEqual({ navigate: null, lastTarget: null });
    // Arrived: forgotten.
    expect(onboardingRedirect({ ...base, path: WS, lastTarget: WS })).toEqual({ navigate: null, lastTarget: null });
    // Another target meanwhile: that one is taken, the old memory replaced.
    expect(onboardingRedirect({ ...base, hasWorkspace: true, path: WS, lastTarget: "/" })).toEqual({ navigate: BI, lastTarget: BI });
  });
});

describe("the onboarding facts", () => {
  const orgs: Organization[] = [{ id: 7, name: "acme" }, { id: "8", name: "beta" }];
  const me = (config: Me["config"], isOnBoarded = false): Me => ({ isOnBoarded, config });
  it.each<[string, Me, Organization[], { onboarded: boolean; hasWorkspace: boolean; hasOrganizations: boolean }]>([
    ["a fresh user", me({}), [], { onboarded: false, hasWorkspace: false, hasOrganizations: false }],
    ["a last organization with an id among them", me({ lastOrg: { name: "acme", id: 7 } }, true), orgs, { onboarded: true, hasWorkspace: true, hasOrganizations: true }],
    ["ids compared as text: a text id against a number", me({ lastOrg: { name: "acme", id: "7" } }), orgs, { onboarded: false, hasWorkspace: true, hasOrganizations: true }],
    ["ids compared as text: a number against a text id", me({ lastOrg: { name: "beta", id: 8 } }), orgs, { onboarded: false, hasWorkspace: true, hasOrganizations: true }],
    ["a stale last organization", me({ lastOrg: { name: "gone", id: 99 } }), orgs, { onboarded: false, hasWorkspace: false, hasOrganizations: true }],
    ["a last organization with an id and an empty list is not stale", me({ lastOrg: { name: "x", id: 99 } }), [], { onboarded: false, hasWorkspace: true, hasOrganizations: false }],
    ["a last organization without an id is no workspace", me({ lastOrg: { name: "acme" } }), orgs, { onboarded: false, hasWorkspace: false, hasOrganizations: true }],
    ["a last project naming its organization", me({ lastProject: { name: "p", orgId: 7 } as never }), orgs, { onboarded: false, hasWorkspace: true, hasOrganizations: true }],
    ["a last project with an organization and a stale one", me({ lastOrg: { name: "gone", id: 99 }, lastProject: { name: "p", orgId: 7 } as never }), orgs, { onboarded: false, hasWorkspace: false, hasOrganizations: true }],
  ])("%s", (_name, profile, list, want) => {
    expect(onboardingFacts(profile, list)).toEqual(want);
  });

  it("the workspace confirmation and the stale rule know an organization by the same identity", () => {
    // Renamed in the cloud: the id still says it is the user's, so nothing is mended.
    const renamed: Me = { isOnBoarded: true, config: { lastOrg: { name: "old-name", id: 7 }, lastProject: { name: "p" } } };
    expect(sameOrg(renamed.config!.lastOrg, orgs[0]!)).toBe(true);
    expect(orgConfirmed(renamed, orgs)).toBe(true);
    expect(onboardingFacts(renamed, orgs).hasWorkspace).toBe(true);
    expect(workspaceFix(renamed, orgs, [{ id: 1, name: "p" }])).toBeNull();
    // The same name under another id is another organization: mended to the first.
    const other: Me = { isOnBoarded: true, config: { lastOrg: { name: "acme", id: 70 } } };
    expect(orgConfirmed(other, orgs)).toBe(false);
    expect(onboardingFacts(other, orgs).hasWorkspace).toBe(false);
    expect(workspaceFix(other, orgs, undefined)).toEqual({ kind: "organization", org: orgs[0] });
    // Without an id the name decides.
    expect(orgConfirmed({ config: { lastOrg: { name: "beta" } } }, orgs)).toBe(true);
  });
});
