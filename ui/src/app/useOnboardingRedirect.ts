import { useEffect, useRef } from "react";
import { useLocation, useNavigate } from "react-router";
import { onboardingFacts, type Me, type Organization } from "../api/account";
import { useAccountDeletionRunning } from "../stores/accountDeletion";
import { onboardingRedirect } from "./onboardingRedirect";

interface Loaded<T> {
  data?: T;
  isPending: boolean;
  isError: boolean;
}

// Keeps the signed-in user on the right route, on every change of the path or of the two
// bootstrap queries.
export function useOnboardingRedirect(me: Loaded<Me>, orgs: Loaded<Organization[]>) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const deleting = useAccountDeletionRunning();
  const lastTarget = useRef<string | null>(null);
  const loading = me.isPending || orgs.isPending;
  // A refetch that fails while the data stays is no failure of the bootstrap.
  const failed = (me.isError && !me.data) || (orgs.isError && !orgs.data);
  const profile = me.data;
  const organizations = orgs.data;
  useEffect(() => {
    const facts = profile && organizations ? onboardingFacts(profile, organizations) : null;
    const outcome = onboardingRedirect({
      loading: loading || !facts,
      failed,
      deleting,
      onboarded: facts?.onboarded ?? false,
      hasWorkspace: facts?.hasWorkspace ?? false,
      hasOrganizations: facts?.hasOrganizations ?? false,
      path: pathname,
      lastTarget: lastTarget.current,
    });
    lastTarget.current = outcome.lastTarget;
    if (outcome.navigate) void navigate(outcome.navigate, { replace: true });
  }, [loading, failed, deleting, profile, organizations, pathname, navigate]);
}
