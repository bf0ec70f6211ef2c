import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { onlineManager, useQueryClient } from "@tanstack/react-query";
import { orgConfirmed, useMe, useOrganizations, useProjects, useUpdateMe, workspaceFix } from "../api/account";
import { httpStatusOf } from "../api/error";
import { keys } from "../api/keys";
import { useScope } from "../api/scope";
import { queryView } from "../api/QueryView";
import { loadAgentChats, warmWorkspace } from "../api/workspace";
import { useAppStore } from "../stores/appStore";
import { frameStore } from "../stores/frameStore";
import { addBreadcrumb } from "../lib/reporting";
import { pageRegional, pageTaskDefaults } from "../stores/pageStores";
import { useSocketSend } from "../daemon/SocketSendContext";
import { AppShell } from "./AppShell";
import { useOnboardingRedirect } from "./useOnboardingRedirect";
import { BootstrapErrorScreen, Splash } from "./screens";

export const BOOTSTRAP_TIMEOUT_MS = 20_000;

const signedOutStatus = (e: unknown) => [401, 403].includes(httpStatusOf(e) ?? 0);

// The signed-in user's profile and organizations, loaded before the shell shows; the workspace
// they last used is confirmed once per page, the regional formats follow the profile, and the
// confirmed workspace's lists are fetched ahead.
export function AccountBootstrap() {
  const { t } = useTranslation();
  const send = useSocketSend();
  const queries = useQueryClient();
  const me = useMe();
  const orgs = useOrganizations();
  const { orgName, projectName } = useScope();
  const confirmed = orgConfirmed(me.data, orgs.data);
  const projects = useProjects(confirmed ? orgName : "");
  const updateMe = useUpdateMe();
  const [timedOut, setTimedOut] = useState(false);
  const [round, setRound] = useState(0);
  const loading = me.isPending || orgs.isPending;
  useOnboardingRedirect(me, orgs);

  useEffect(() => {
    if (!loading) return;
    const timer = setTimeout(() => setTimedOut(true), BOOTSTRAP_TIMEOUT_MS);
    return () => clearTimeout(timer);
  }, [loading, round]);

  // Once per failure: the cloud says this sign-in is no longer valid.
  const lastLogoutFor = useRef<unknown>(null);
  useEffect(() => {
    if (me.isError && signedOutStatus(me.error) && lastLogoutFor.current !== me.error) {
      lastLogoutFor.current = me.error;
      // The daemon link drops the cloud session as the message goes out, sent or not.
      send({ type: "auth:logout" });
      frameStore.setState({ authToken: null });
    }
  }, [me.isError, me.error, send]);

  const workspaceDone = useRef(false);
  const [workspaceChecked, setWorkspaceChecked] = useState(false);
  useEffect(() => {
    if (workspaceDone.current || !me.data || !orgs.data) return;
    if (confirmed && projects.isPending) return;
    workspaceDone.current = true;
    const fix = workspaceFix(me.data, orgs.data, confirmed ? projects.data : undefined);
    if (fix) updateMe.mutate(fix);
    setWorkspaceChecked(true);
  }, [me.data, orgs.data, confirmed, projects.isPending, projects.data, updateMe]);

  // Once per page: the task defaults this window starts new tasks from (the regional formats the
  // formatters read were loaded at boot).
  useEffect(() => void pageTaskDefaults().initialize(), []);

  // The profile's regional formats, or this installation's written to it. It waits for the
  // workspace fix, since both write the profile's configuration.
  const authEmail = useAppStore((s) => s.authUser?.email ?? null);
  useEffect(() => {
    if (!workspaceChecked || updateMe.isPending || !me.data) return;
    const person = me.data.personId ?? me.data.emailId ?? authEmail;
    if (!person) return;
    const lastProject = projects.data?.find((p) => p.name === projectName);
    const currency = typeof lastProject?.currency === "string" ? lastProject.currency : undefined;
    pageRegional(queries)
      .atSignIn(String(person), me.data.config?.regional, currency)
      .catch(() => addBreadcrumb("preferences", "regional preferences sync failed", "warning"));
  }, [workspaceChecked, updateMe.isPending, me.data, projects.data, projectName, authEmail, queries]);

  // Fetched ahead, once per workspace: its lists, and the assistant chats of an onboarded user.
  const onboarded = me.data?.isOnBoarded === true;
  const warmedFor = useRef("");
  useEffect(() => {
    if (!me.data || !orgName || !confirmed) return;
    const scope = `${orgName}/${projectName}`;
    if (warmedFor.current === scope) return;
    warmedFor.current = scope;
    void warmWorkspace(queries, orgName, projectName || undefined);
    if (onboarded && projectName) {
      loadAgentChats(queries, orgName, projectName).then(
        (chats) => frameStore.setState({ agentChats: chats }),
        () => addBreadcrumb("api", "assistant chat list load failed", "warning"),
      );
    }
  }, [me.data, orgName, projectName, confirmed, onboarded, queries]);

  const retry = async () => {
    setTimedOut(false);
    setRound((r) => r + 1);
    // A lost answer marked the cache offline; the user asking again is the sign to try.
    onlineManager.setOnline(true);
    // A request still waiting for its answer would be joined, not replaced, by a refetch.
    await queries.cancelQueries({ queryKey: keys.me() });
    await queries.cancelQueries({ queryKey: keys.organizations() });
    void me.refetch();
    void orgs.refetch();
  };

  // A failure shows only while there is nothing to show: a background refetch that fails (after a
  // profile update or a switch of workspace) keeps the shell and whatever is open in it.
  const failed = queryView(me).state === "error" || queryView(orgs).state === "error";
  if (failed || timedOut) return <BootstrapErrorScreen onRetry={() => void retry()} />;
  if (loading) return <Splash text={t("common.loading")} />;
  return <AppShell />;
}
