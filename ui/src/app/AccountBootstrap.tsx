import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { onlineManager, useQueryClient } from "@tanstack/react-query";
import { meKey, organizationsKey, orgConfirmed, useMe, useOrganizations, useProjects, useUpdateMe, workspaceFix } from "../api/account";
import { httpStatusOf } from "../api/error";
import { appStore } from "../stores/appStore";
import { useSocketSend } from "./SocketSendContext";
import { AppShell } from "./AppShell";
import { BootstrapErrorScreen, Splash } from "./screens";

export const BOOTSTRAP_TIMEOUT_MS = 20_000;

const signedOutStatus = (e: unknown) => [401, 403].includes(httpStatusOf(e) ?? 0);

// The signed-in user's profile and organizations, loaded before the shell shows; the workspace
// they last used is confirmed once per page.
export function AccountBootstrap() {
  const { t } = useTranslation();
  const send = useSocketSend();
  const queries = useQueryClient();
  const me = useMe();
  const orgs = useOrganizations();
  const orgName = me.data?.config?.lastOrg?.name ?? "";
  const confirmed = orgConfirmed(me.data, orgs.data);
  const projects = useProjects(confirmed ? orgName : "");
  const updateMe = useUpdateMe();
  const [timedOut, setTimedOut] = useState(false);
  const [round, setRound] = useState(0);
  const loading = me.isPending || orgs.isPending;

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
      appStore.setState({ authToken: null });
    }
  }, [me.isError, me.error, send]);

  const workspaceDone = useRef(false);
  useEffect(() => {
    if (workspaceDone.current || !me.data || !orgs.data) return;
    if (confirmed && projects.isPending) return;
    workspaceDone.current = true;
    const fix = workspaceFix(me.data, orgs.data, confirmed ? projects.data : undefined);
    if (fix) updateMe.mutate(fix);
  }, [me.data, orgs.data, confirmed, projects.isPending, projects.data, updateMe]);

  const retry = async () => {
    setTimedOut(false);
    setRound((r) => r + 1);
    // A lost answer marked the cache offline; the user asking again is the sign to try.
    onlineManager.setOnline(true);
    // A request still waiting for its answer would be joined, not replaced, by a refetch.
    await queries.cancelQueries({ queryKey: meKey });
    await queries.cancelQueries({ queryKey: organizationsKey });
    void me.refetch();
    void orgs.refetch();
  };

  if (me.isError || orgs.isError || timedOut) return <BootstrapErrorScreen onRetry={() => void retry()} />;
  if (loading) return <Splash text={t("common.loading")} />;
  return <AppShell />;
}
