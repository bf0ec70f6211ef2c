import { useEffect, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import type { AppState } from "../stores/appState";
import { useAppStoreShallow } from "../stores/appStore";
import type { DaemonLink } from "../daemon/link";
import { SocketSendContext } from "../daemon/SocketSendContext";
import { AccountBootstrap } from "./AccountBootstrap";
import { DaemonErrorScreen, Splash } from "./screens";
import { useRepair } from "../features/desktop/repair";
import { SignInScreen } from "../screens/signin/SignInScreen";
import { SignInDeepLinks } from "../screens/signin/SignInDeepLinks";
import { relayMeetingEvents } from "../features/recording/relay";
import { shell } from "../shell";
import { DesktopIntegration } from "./desktop";

export type GateState = "starting" | "daemon-error" | "signed-out" | "bootstrapping";

export function gateState(s: Pick<AppState, "authResolved" | "loggedIn" | "authToken">, daemonTimedOut: boolean): GateState {
  if (!s.authResolved) return daemonTimedOut ? "daemon-error" : "starting";
  if (!s.loggedIn || !s.authToken) return "signed-out";
  return "bootstrapping";
}

// Only what the gate decides on: the daemon's other messages (the audio level many times a
// second) must not render the main window again.
const selectGateInputs = (s: AppState) => ({ authResolved: s.authResolved, loggedIn: s.loggedIn, authToken: s.authToken, connected: s.connected });

export function RootGate({ link }: { link: DaemonLink }) {
  const { t } = useTranslation();
  const state = useAppStoreShallow(selectGateInputs);
  const timedOut = useSyncExternalStore(link.subscribe, link.timedOut, link.timedOut);
  const repair = useRepair();
  // The daemon follows the meetings the native side sees, whatever the gate shows.
  useEffect(() => relayMeetingEvents(shell(), link.send), [link]);
  const gate = gateState(state, timedOut);

  useEffect(() => {
    document.documentElement.dataset.rootGate = gate;
  }, [gate]);

  return (
    <SocketSendContext.Provider value={link}>
      <SignInDeepLinks />
      <DesktopIntegration />
      {gate === "starting" && <Splash text={t("splash.starting")} />}
      {gate === "daemon-error" && <DaemonErrorScreen link={link} repair={repair} />}
      {gate === "signed-out" && <SignInScreen mode={state.connected ? "login" : "offline"} />}
      {gate === "bootstrapping" && (
        <div className="bootstrap-root">
          <AccountBootstrap />
        </div>
      )}
    </SocketSendContext.Provider>
  );
}
