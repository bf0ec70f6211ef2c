import { useEffect, useLayoutEffect, useMemo } from "react";
import { BrowserRouter, useLocation } from "react-router";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import type { DaemonLink } from "../daemon/link";
import { createMainDaemonClient } from "../daemon/wiring";
import { addBreadcrumb, AnalyticsEvent, track } from "../lib/reporting";
import { appStore } from "../stores/appStore";
import { startupMark } from "../lib/startupMarks";
import { onPageReset } from "../lib/pageReset";
import { startMainWindowAnalytics } from "./analytics";
import { RootGate } from "./RootGate";
import { StatusToasts } from "./StatusToasts";

let pageLink: DaemonLink | undefined;
onPageReset(() => (pageLink = undefined));

// The main window's daemon link: its socket client, one per page.
export function mainDaemonLink(queries: QueryClient): DaemonLink {
  return (pageLink ??= createMainDaemonClient(queries));
}
export function setMainDaemonLink(link: DaemonLink | undefined): void {
  pageLink = link;
}

function PageViews() {
  const { pathname } = useLocation();
  useEffect(() => {
    addBreadcrumb("navigation", "Page viewed", "info", { path: pathname });
    track(AnalyticsEvent.PAGE_VIEWED, { path: pathname });
  }, [pathname]);
  return null;
}

export default function DesktopApp() {
  const queries = useQueryClient();
  const link = useMemo(() => mainDaemonLink(queries), [queries]);
  useLayoutEffect(() => {
    startupMark("app-commit");
  }, []);
  useEffect(() => {
    // Attached before the socket opens: events wait in the queue until it can take them.
    const stopAnalytics = startMainWindowAnalytics(appStore, link.send);
    link.start();
    return () => {
      link.stop();
      stopAnalytics();
    };
  }, [link]);
  return (
    <BrowserRouter>
      <PageViews />
      <StatusToasts />
      <RootGate link={link} />
    </BrowserRouter>
  );
}
