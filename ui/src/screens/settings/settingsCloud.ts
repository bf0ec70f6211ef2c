// The cloud every settings test starts from: a profile in organization "acme", project "main"
// (id 5), a settings record, and the owner's role there.

import { configure } from "@testing-library/react";
import type { CloudRoutes } from "../../test/renderScreen";

// The tabs load the kit and their chunks on first render; on a busy machine that can take seconds.
configure({ asyncUtilTimeout: 10_000 });

export const PROFILE = {
  personId: "p-1",
  emailId: "ada@example.com",
  name: "Ada Lovelace",
  config: { lastOrg: { name: "acme", title: "Acme" }, lastProject: { name: "main", id: 5 }, theme: "kept" },
};

export function settingsCloud(routes: CloudRoutes = {}, { role = "preset:project:owner" }: { role?: string } = {}): CloudRoutes {
  return {
    "GET /v1/me": { body: PROFILE },
    "GET /v1/me/settings": { body: { slug: "ada" } },
    "GET /v1/myself": { body: { projectPermissions: [{ orgName: "acme", projectName: "main", roleId: role }] } },
    "GET /v1/integrations": { body: { _embedded: { integrations: [] } } },
    ...routes,
  };
}
