// What the account bootstrap decides, as one step over what it has seen: when the cloud's answer
// signs the user out, when the 20 s wait gives up, what Retry restarts, when the workspace is
// confirmed (and what that writes), when the regional formats follow the profile, and when the
// confirmed workspace's lists are fetched ahead. Pure: the component feeds it and carries out the
// effects it names.

import { workspaceFix, type Me, type Organization, type Project, type WorkspaceFix } from "../api/account";

export const BOOTSTRAP_TIMEOUT_MS = 20_000;

// What the two bootstrap queries and the scope read from them show now.
export interface BootstrapFacts {
  me: Me | undefined;
  // The profile query's last failure (kept until it succeeds again), and its status.
  meError: unknown;
  meErrorStatus: number | undefined;
  organizations: Organization[] | undefined;
  // Either query still waiting for its first answer.
  loading: boolean;
  // Either query failed with nothing to show.
  failed: boolean;
  orgName: string;
  projectName: string;
  // The profile's last organization is one of the user's.
  confirmed: boolean;
  // The confirmed organization's projects, while they load and once in.
  projects: Project[] | undefined;
  projectsPending: boolean;
  // Whose regional formats these are: the person id, else the e-mail address.
  person: string | null;
}

export interface BootstrapState {
  timedOut: boolean;
  // Counts the waits: Retry starts a new one.
  round: number;
  // The profile failure already answered with a sign-out.
  signedOutFor: unknown;
  // The workspace confirmation, once per page: not yet decided, its write on the way, or done.
  workspace: "waiting" | "writing" | "done";
  regionalFor: string | null;
  warmedFor: string | null;
}

export const initialBootstrap: BootstrapState = { timedOut: false, round: 0, signedOutFor: null, workspace: "waiting", regionalFor: null, warmedFor: null };

export type BootstrapEvent =
  | { type: "seen"; facts: BootstrapFacts }
  | { type: "timedOut" }
  | { type: "retry" }
  // The workspace fix's write has settled, whichever way.
  | { type: "workspaceWritten" };

export interface BootstrapEffects {
  signOut?: true;
  fixWorkspace?: WorkspaceFix;
  // The profile's regional formats, or this installation's written to it.
  syncRegional?: { person: string; currency: string | undefined };
  warm?: { orgName: string; projectName: string; chats: boolean };
  // Retry: the cache online again and both queries asked afresh.
  refetch?: true;
}

export interface BootstrapStep {
  state: BootstrapState;
  effects: BootstrapEffects;
}

const SIGNED_OUT = new Set([401, 403]);

function seen(state: BootstrapState, f: BootstrapFacts): BootstrapStep {
  const next = { ...state };
  const effects: BootstrapEffects = {};

  // Once per failure: the cloud says this sign-in is no longer valid.
  if (f.meError && SIGNED_OUT.has(f.meErrorStatus ?? 0) && state.signedOutFor !== f.meError) {
    next.signedOutFor = f.meError;
    effects.signOut = true;
  }

  // The workspace is confirmed once both lists are in (and the confirmed organization's projects);
  // the regional formats wait for it, since both write the profile's configuration.
  if (state.workspace === "waiting" && f.me && f.organizations && !(f.confirmed && f.projectsPending)) {
    const fix = workspaceFix(f.me, f.organizations, f.confirmed ? f.projects : undefined);
    next.workspace = fix ? "writing" : "done";
    if (fix) effects.fixWorkspace = fix;
  }
  if (next.workspace === "done" && f.me && f.person && state.regionalFor !== f.person) {
    next.regionalFor = f.person;
    const currency = f.projects?.find((p) => p.name === f.projectName)?.currency;
    effects.syncRegional = { person: f.person, currency: typeof currency === "string" ? currency : undefined };
  }

  // Fetched ahead, once per confirmed workspace; the assistant chats only for an onboarded user.
  const scope = `${f.orgName}/${f.projectName}`;
  if (f.me && f.orgName && f.confirmed && state.warmedFor !== scope) {
    next.warmedFor = scope;
    effects.warm = { orgName: f.orgName, projectName: f.projectName, chats: f.me.isOnBoarded === true && f.projectName !== "" };
  }
  const changed = (Object.keys(next) as (keyof BootstrapState)[]).some((k) => next[k] !== state[k]);
  return { state: changed ? next : state, effects };
}

export function bootstrapStep(state: BootstrapState, event: BootstrapEvent): BootstrapStep {
  switch (event.type) {
    case "seen":
      return seen(state, event.facts);
    case "timedOut":
      return { state: state.timedOut ? state : { ...state, timedOut: true }, effects: {} };
    case "retry":
      return { state: { ...state, timedOut: false, round: state.round + 1 }, effects: { refetch: true } };
    case "workspaceWritten":
      return { state: state.workspace === "writing" ? { ...state, workspace: "done" } : state, effects: {} };
  }
}

// The 20 s wait runs while either query loads; a new round (Retry) starts it over. Null: no wait.
export const waitRound = (state: BootstrapState, f: Pick<BootstrapFacts, "loading">): number | null => (f.loading && !state.timedOut ? state.round : null);

// What the window shows: the error screen when a query failed or the wait gave up, the splash while
// loading, else the application.
export function bootstrapView(state: BootstrapState, f: Pick<BootstrapFacts, "loading" | "failed">): "error" | "splash" | "shell" {
  if (f.failed || state.timedOut) return "error";
  return f.loading ? "splash" : "shell";
}
