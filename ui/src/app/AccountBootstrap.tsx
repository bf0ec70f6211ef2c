import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { onlineManager, useQueryClient } from "@tanstack/react-query";
import { orgConfirmed, useMe, useOrganizations, useProjects } from "../api/account";
import { httpStatusOf } from "../api/error";
import { keys } from "../api/keys";
import { selectOrganization, useScope, writeScope } from "../api/scope";
import { queryView } from "../api/QueryView";
import { loadAgentChats, warmWorkspace } from "../api/workspace";
import { useAppStore } from "../stores/appStore";
import { frameStore } from "../stores/frameStore";
import { addBreadcrumb, captureError } from "../lib/reporting";
import { pageRegional, pageTaskDefaults } from "../stores/pageStores";
import { useSocketSend } from "../daemon/SocketSendContext";
import { AppShell } from "./AppShell";
import { BOOTSTRAP_TIMEOUT_MS, bootstrapStep, bootstrapView, initialBootstrap, waitRound, type BootstrapEffects, type BootstrapEvent, type BootstrapFacts } from "./accountBootstrap";
import { useOnboardingRedirect } from "./useOnboardingRedirect";
import { BootstrapErrorScreen, Splash } from "./screens";

export { BOOTSTRAP_TIMEOUT_MS };

// The signed-in user's profile and organizations, loaded before the shell shows. What follows from
// them is decided in `accountBootstrap.ts`; this component feeds it and carries out its effects.
export function AccountBootstrap() {
  const { t } = useTranslation();
  const send = useSocketSend();
  const queries = useQueryClient();
  const me = useMe();
  const orgs = useOrganizations();
  const { orgName, projectName } = useScope();
  const confirmed = orgConfirmed(me.data, orgs.data);
  const projects = useProjects(confirmed ? orgName : "");
  const authEmail = useAppStore((s) => s.authUser?.email ?? null);
  useOnboardingRedirect(me, orgs);

  const facts: BootstrapFacts = {
    me: me.data,
    meError: me.isError ? me.error : null,
    meErrorStatus: me.isError ? httpStatusOf(me.error) : undefined,
    organizations: orgs.data,
    loading: me.isPending || orgs.isPending,
    // A failure shows only while there is nothing to show: a background refetch that fails (after a
    // profile update or a switch of workspace) keeps the shell and whatever is open in it.
    failed: queryView(me).state === "error" || queryView(orgs).state === "error",
    orgName,
    projectName,
    confirmed,
    projects: projects.data,
    projectsPending: projects.isPending,
    person: me.data ? String(me.data.personId ?? me.data.emailId ?? authEmail ?? "") || null : null,
  };

  const [state, setState] = useState(initialBootstrap);
  const current = useRef(state);
  const run = (effects: BootstrapEffects, dispatch: (e: BootstrapEvent) => void) => {
    if (effects.signOut) {
      // The daemon link drops the cloud session as the message goes out, sent or not.
      send({ type: "auth:logout" });
      frameStore.setState({ authToken: null });
    }
    const fix = effects.fixWorkspace;
    if (fix) {
      const written = fix.kind === "organization" ? selectOrganization(queries, fix.org) : writeScope(queries, fix.org, fix.project);
      written
        .catch((error: unknown) => captureError(error, { source: "bootstrap" }, { message: "[bootstrap] workspace confirmation failed" }))
        .finally(() => dispatch({ type: "workspaceWritten" }));
    }
    if (effects.syncRegional) {
      pageRegional(queries)
        .atSignIn(effects.syncRegional.person, seenFacts.current.me?.config?.regional, effects.syncRegional.currency)
        .catch(() => addBreadcrumb("preferences", "regional preferences sync failed", "warning"));
    }
    if (effects.warm) {
      const { orgName, projectName, chats } = effects.warm;
      void warmWorkspace(queries, orgName, projectName || undefined);
      if (chats) {
        loadAgentChats(queries, orgName, projectName).then(
          (list) => frameStore.setState({ agentChats: list }),
          () => addBreadcrumb("api", "assistant chat list load failed", "warning"),
        );
      }
    }
    if (effects.refetch) void refetchBoth();
  };
  const dispatch = (event: BootstrapEvent) => {
    const step = bootstrapStep(current.current, event);
    current.current = step.state;
    setState(step.state);
    run(step.effects, dispatch);
  };
  const dispatchRef = useRef(dispatch);
  dispatchRef.current = dispatch;

  // Every change of what the queries show is one step.
  const seenFacts = useRef(facts);
  seenFacts.current = facts;
  useEffect(() => {
    dispatchRef.current({ type: "seen", facts: seenFacts.current });
  }, [me.data, me.error, me.isError, orgs.data, facts.loading, facts.failed, orgName, projectName, confirmed, projects.data, projects.isPending, facts.person]);

  const round = waitRound(state, facts);
  useEffect(() => {
    if (round === null) return;
    const timer = setTimeout(() => dispatchRef.current({ type: "timedOut" }), BOOTSTRAP_TIMEOUT_MS);
    return () => clearTimeout(timer);
  }, [round]);

  // Once per page: the task defaults this window starts new tasks from (the regional formats the
  // formatters read were loaded at boot).
  useEffect(() => void pageTaskDefaults().initialize(), []);

  const refetchBoth = async () => {
    // A lost answer marked the cache offline; the user asking again is the sign to try.
    onlineManager.setOnline(true);
    // A request still waiting for its answer would be joined, not replaced, by a refetch.
    await queries.cancelQueries({ queryKey: keys.me() });
    await queries.cancelQueries({ queryKey: keys.organizations() });
    void me.refetch();
    void orgs.refetch();
  };

  const view = bootstrapView(state, facts);
  if (view === "error") return <BootstrapErrorScreen onRetry={() => dispatch({ type: "retry" })} />;
  if (view === "splash") return <Splash text={t("common.loading")} />;
  return <AppShell />;
}
