// What a finished consent does to the account: the daemon stand-in, having "completed" a Google
// consent, adds the integration for the user's active project here; a disconnect removes it.
//
//   POST /__dev/integrations         {user, label: "CALENDAR"|"EMAIL"}  -> {integration, existed}
//   POST /__dev/integrations/remove  {user, integrationId}              -> {removed}

import { newId, type Json, type World } from "./world.js";

type Answer = { status: number; body: unknown };

const activeProject = (world: World) => ((world.me.config as Json | undefined)?.lastProject as Json | undefined)?.id;

export function integrationControl(method: string, path: string, b: Json, worldOf: (user: string) => World): Answer | null {
  if (method !== "POST" || (path !== "/__dev/integrations" && path !== "/__dev/integrations/remove")) return null;
  if (typeof b.user !== "string" || !b.user) return { status: 400, body: { error: "user is required" } };
  const world = worldOf(b.user);
  if (path === "/__dev/integrations/remove") {
    const before = world.integrations.length;
    world.integrations = world.integrations.filter((i) => String(i.id) !== String(b.integrationId));
    return { status: 200, body: { removed: before - world.integrations.length } };
  }
  const label = b.label === "CALENDAR" || b.label === "EMAIL" ? b.label : null;
  if (!label) return { status: 400, body: { error: 'label must be "CALENDAR" or "EMAIL"' } };
  const project = activeProject(world);
  const existing = world.integrations.find(
    (i) => i.type === "google" && (i.status === "active" || i.status === "connected") && Array.isArray(i.labels) && i.labels.includes(label) && String(i.projectId) === String(project),
  );
  if (existing) return { status: 200, body: { integration: existing, existed: true } };
  const integration = { id: `int-${label.toLowerCase()}-${newId()}`, type: "google", status: "active", labels: [label], projectId: project };
  world.integrations.push(integration);
  return { status: 200, body: { integration, existed: false } };
}
