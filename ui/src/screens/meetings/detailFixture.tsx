// What the cloud says before a meeting's page can draw (who is signed in, their role, no
// integrations), and the page on its route, for the tests of one meeting's tabs.
import type { ReactNode } from "react";
import { Route, Routes } from "react-router";
import { renderScreen, type CloudRoutes } from "../../test/renderScreen";
import MeetingDetail from "./MeetingDetail";

export const BASE = "/v1/acme/projects/main";
export const me = { personId: "p1", name: "Ada", config: { lastOrg: { name: "acme", id: 1 }, lastProject: { name: "main", id: 7 } } };

export function ownerCloud(routes: CloudRoutes): CloudRoutes {
  return {
    "GET /v1/me": { body: me },
    "GET /v1/myself": { body: { projectPermissions: [{ orgName: "acme", projectName: "main", roleId: "preset:project:owner" }] } },
    "GET /v1/integrations": { body: { _embedded: { integrations: [] } } },
    ...routes,
  };
}

export function renderMeetingDetail(cloud: CloudRoutes, options: { path?: string; beside?: ReactNode } = {}) {
  return renderScreen(
    <>
      <Routes>
        <Route path="/meetings/:id" element={<MeetingDetail />} />
      </Routes>
      {options.beside}
    </>,
    { path: options.path ?? "/meetings/m1", cloud },
  );
}
