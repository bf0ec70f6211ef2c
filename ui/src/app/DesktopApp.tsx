import { useEffect, useMemo } from "react";
import { BrowserRouter, useLocation } from "react-router";
import { appStore } from "../stores/appStore";
import { createUnconnectedDaemonLink, type DaemonLink } from "../daemon/link";
import { addBreadcrumb } from "../lib/reporting";
import { RootGate } from "./RootGate";
import { StatusToasts } from "./StatusToasts";

let pageLink: DaemonLink | undefined;

// The main window's daemon link; the socket client replaces the unconnected one.
export function mainDaemonLink(): DaemonLink {
  return (pageLink ??= createUnconnectedDaemonLink(appStore));
}
export function setMainDaemonLink(link: DaemonLink | undefined): void {
  pageLink = link;
}

function PageViews() {
  const { pathname } = useLocation();
  useEffect(() => addBreadcrumb("navigation", "Page viewed", "info", { path: pathname }), [pathname]);
  return null;
}

export default function DesktopApp() {
  const link = useMemo(mainDaemonLink, []);
  useEffect(() => {
    link.start();
    return () => link.stop();
  }, [link]);
  return (
    <BrowserRouter>
      <PageViews />
      <StatusToasts />
      <RootGate link={link} />
    </BrowserRouter>
  );
}
