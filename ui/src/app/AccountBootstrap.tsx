import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useQuery } from "@tanstack/react-query";
import { accountSource, HttpError } from "../api/account";
import { useSocketSend } from "./SocketSendContext";
import { AppShell } from "./AppShell";
import { BootstrapErrorScreen, Splash } from "./screens";

export const BOOTSTRAP_TIMEOUT_MS = 20_000;

const signedOutStatus = (e: unknown) => e instanceof HttpError && (e.status === 401 || e.status === 403);

export function AccountBootstrap() {
  const { t } = useTranslation();
  const send = useSocketSend();
  const me = useQuery({ queryKey: ["me"], queryFn: () => accountSource().me(), retry: false });
  const orgs = useQuery({ queryKey: ["organizations"], queryFn: () => accountSource().organizations(), retry: false });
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
      send({ type: "auth:logout" });
    }
  }, [me.isError, me.error, send]);

  const retry = () => {
    setTimedOut(false);
    setRound((r) => r + 1);
    void me.refetch();
    void orgs.refetch();
  };

  if (me.isError || orgs.isError || timedOut) return <BootstrapErrorScreen onRetry={retry} />;
  if (loading) return <Splash text={t("common.loading")} />;
  return <AppShell />;
}
