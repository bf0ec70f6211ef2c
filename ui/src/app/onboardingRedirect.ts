// Where a signed-in user belongs: the onboarding steps until the cloud says the user is onboarded,
// the application after. Pure: the account bootstrap feeds it and navigates.

export const WORKSPACE_PATH = "/onboarding/workspace";
export const BRAND_INTEL_PATH = "/onboarding/brand-intel";

const APP_ROUTES = new Set(["/", "/chat", "/meetings", "/scheduling", "/accounts", "/users", "/tasks", "/deals", "/pipeline", "/settings", "/audio"]);
const DETAIL_PREFIXES = ["/accounts/", "/users/", "/tasks/", "/deals/", "/meetings/"];

export const isOnboardingPath = (path: string) => path.startsWith("/onboarding");
export const isAppRoute = (path: string) => APP_ROUTES.has(path) || DETAIL_PREFIXES.some((p) => path.startsWith(p));

export interface RedirectInput {
  // Either bootstrap query still loading or failed.
  loading: boolean;
  failed: boolean;
  // An account deletion is running: the profile is half changed.
  deleting: boolean;
  onboarded: boolean;
  hasWorkspace: boolean;
  hasOrganizations: boolean;
  path: string;
  // The target of the last navigation this redirect made, while it may still be on its way.
  lastTarget: string | null;
}

export interface RedirectOutcome {
  // Where to go, replacing the history entry; null to stay.
  navigate: string | null;
  lastTarget: string | null;
}

// The rule's target for the path; null when the path may stay.
export function redirectTarget(i: Pick<RedirectInput, "onboarded" | "hasWorkspace" | "hasOrganizations" | "path">): string | null {
  const { path } = i;
  if (!i.onboarded) {
    if (i.hasWorkspace) return path === BRAND_INTEL_PATH ? null : BRAND_INTEL_PATH;
    if (path === BRAND_INTEL_PATH) return WORKSPACE_PATH;
    return isOnboardingPath(path) ? null : WORKSPACE_PATH;
  }
  if (i.hasWorkspace || i.hasOrganizations) return isOnboardingPath(path) || !isAppRoute(path) ? "/" : null;
  return isOnboardingPath(path) ? null : WORKSPACE_PATH;
}

export function onboardingRedirect(i: RedirectInput): RedirectOutcome {
  if (i.loading || i.failed || i.deleting) return { navigate: null, lastTarget: i.lastTarget };
  const target = redirectTarget(i);
  const pending = i.lastTarget;
  // Arrived, or asked for the same place again: the memory has done its work.
  const lastTarget = pending !== null && (i.path === pending || target === pending) ? null : pending;
  if (target === null || target === i.path || target === pending) return { navigate: null, lastTarget };
  return { navigate: target, lastTarget: target };
}
