// One way to render a screen in a test, with what the page gives it: the production query client
// (its retry and family rules run), the translations, the router at a path, the theme, the mock
// shell, a scripted daemon link, and a route table in place of the cloud. Every page-wide
// singleton is reset first.

import { render, type RenderResult } from "@testing-library/react";
import { onlineManager, QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { I18nextProvider } from "react-i18next";
import { MemoryRouter } from "react-router";
import type { ReactNode } from "react";
import { onTestFinished, vi } from "vitest";
import type { i18n as I18n } from "i18next";
import { createQueryClient } from "../api/query";
import { apiTokens } from "../api/token";
import { apiCloudSession } from "../api/cloudSession";
import { ThemeProvider } from "../components/theme";
import { offlineChannel, type DaemonChannel } from "../daemon/bus";
import type { DaemonLink } from "../daemon/link";
import { SocketSendContext } from "../daemon/SocketSendContext";
import { setCloudSession } from "../daemon/wiring";
import { createI18n } from "../i18n";
import { installRelativeWords } from "../i18n/relativeWords";
import { configureRelativeWords } from "../lib/format/dates";
import { resetPage } from "../lib/pageReset";
import { createMockShellHost, createShell, setShell, type MockShellHost, type WindowLabel } from "../shell";
import type { AppState } from "../stores/appState";
import type { FrameStore } from "../stores/appStore";
import { frameStore } from "../stores/frameStore";
import { scriptedLink, type ScriptedDaemon } from "./scriptedLink";
import { createUnconnectedDaemonLink } from "./fakeLink";

// A cloud answer: a status with a JSON body, or a function of the request that gives one.
// `raw` is the answer's text as is, for answers no value here can be written as (nesting deeper
// than JSON.stringify goes, text that is no JSON).
type CloudReply = { status?: number; body?: unknown; raw?: string };
export type CloudAnswer = CloudReply | ((request: CloudRequest) => CloudReply | Promise<CloudReply>);
export interface CloudRequest {
  method: string;
  path: string;
  search: string;
  body: unknown;
}
// Keyed by "METHOD /path" (the path without the query); a request with no route is answered 404.
export type CloudRoutes = Record<string, CloudAnswer>;

export interface RenderScreenOptions {
  path?: string;
  // The store's state before the first render.
  app?: Partial<AppState>;
  // Routes of the cloud; with them the page holds a cloud token (`token`, default "test-token").
  cloud?: CloudRoutes;
  token?: string | null;
  // The scripted daemon link (default), another link, or none (nothing can be sent).
  daemon?: "scripted" | DaemonLink | false;
  window?: WindowLabel;
  host?: MockShellHost;
  i18n?: I18n;
}

export interface RenderedScreen extends RenderResult {
  store: FrameStore;
  queries: QueryClient;
  host: MockShellHost;
  i18n: I18n;
  // The scripted link's record and delivery; undefined with another link or none.
  daemon: ScriptedDaemon | undefined;
  channel: DaemonChannel;
  requests: CloudRequest[];
}

function stubCloud(routes: CloudRoutes, requests: CloudRequest[]): void {
  const fetchStub = async (input: RequestInfo | URL, init?: RequestInit) => {
    const request = input instanceof Request ? input : new Request(input, init);
    const url = new URL(request.url);
    const text = await request.text();
    let body: unknown = text;
    try {
      body = text ? JSON.parse(text) : undefined;
    } catch {
      // a body that is not JSON is kept as text
    }
    const seen: CloudRequest = { method: request.method.toUpperCase(), path: url.pathname, search: url.search, body };
    requests.push(seen);
    const route = routes[`${seen.method} ${seen.path}`];
    // As a browser's fetch does, an aborted request fails at once, whether or not its answer came.
    const aborted = new Promise<never>((_, reject) => {
      const fail = () => reject(request.signal.reason ?? new DOMException("The operation was aborted.", "AbortError"));
      if (request.signal.aborted) fail();
      else request.signal.addEventListener("abort", fail, { once: true });
    });
    // An abort after the answer came is nobody's concern.
    aborted.catch(() => undefined);
    const answered = route === undefined ? { status: 404, body: { errors: [{ message: "no route" }] } } : typeof route === "function" ? route(seen) : route;
    const answer = await Promise.race([Promise.resolve(answered), aborted]);
    const status = answer.status ?? 200;
    const reply = answer.raw ?? JSON.stringify(answer.body === undefined ? {} : answer.body);
    return new Response(status === 204 ? null : reply, { status, headers: { "Content-Type": "application/json" } });
  };
  vi.stubGlobal("fetch", vi.fn(fetchStub));
  onTestFinished(() => void vi.unstubAllGlobals());
}

// `ui` may be a function of the daemon link, for parts that take the link itself (the root gate).
export function renderScreen(ui: ReactNode | ((link: DaemonLink) => ReactNode), options: RenderScreenOptions = {}): RenderedScreen {
  resetPage();
  onlineManager.setOnline(true);
  localStorage.clear();

  let host = options.host;
  if (!host) {
    host = createMockShellHost();
    host.handle("get_daemon_repair_status", () => 0);
  }
  setShell(createShell(host.window(options.window ?? "main")));
  onTestFinished(() => setShell(undefined));

  const queries = createQueryClient();
  onTestFinished(() => queries.clear());
  setCloudSession(apiCloudSession(queries));
  const i18n = options.i18n ?? createI18n();
  // As the page does at boot: relative times in the screen's language.
  installRelativeWords(i18n);
  onTestFinished(() => configureRelativeWords(undefined));

  const requests: CloudRequest[] = [];
  if (options.cloud) stubCloud(options.cloud, requests);
  const token = options.token === undefined ? (options.cloud ? "test-token" : null) : options.token;
  if (token !== null) apiTokens.setApiToken(token);
  if (options.app) frameStore.setState(options.app);

  let daemon: ScriptedDaemon | undefined;
  let channel: DaemonChannel = offlineChannel;
  let link: DaemonLink = createUnconnectedDaemonLink(frameStore);
  if (options.daemon === undefined || options.daemon === "scripted") {
    const scripted = scriptedLink(frameStore, queries);
    daemon = scripted.daemon;
    channel = link = scripted.link;
    scripted.link.start();
    onTestFinished(() => scripted.link.stop());
  } else if (options.daemon) {
    channel = link = options.daemon;
  }

  // A wrapper, so that a rerender keeps the providers.
  const Providers = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queries}>
      <I18nextProvider i18n={i18n}>
        <ThemeProvider>
          <MemoryRouter initialEntries={[options.path ?? "/"]}>
            <SocketSendContext.Provider value={channel}>{children}</SocketSendContext.Provider>
          </MemoryRouter>
        </ThemeProvider>
      </I18nextProvider>
    </QueryClientProvider>
  );
  const view = render(typeof ui === "function" ? ui(link) : ui, { wrapper: Providers });
  return { ...view, store: frameStore, queries, host, i18n, daemon, channel, requests };
}
