// Whether a connected-accounts row can connect, is connected in this project, or is connected in
// another project (which this installation cannot disconnect).

import { isActiveGoogle, type Integration, type IntegrationLabel } from "../../../api/integrations";

export type { IntegrationLabel };
export type RowState = { kind: "connect" } | { kind: "connected"; integration: Integration } | { kind: "external"; integration: Integration };

export function rowState(integrations: readonly Integration[], label: IntegrationLabel, projectId: string | null): RowState {
  const candidates = integrations.filter((i) => isActiveGoogle(i, label));
  if (candidates.length === 0) return { kind: "connect" };
  const here = projectId === null ? undefined : candidates.find((i) => i.projectId !== undefined && i.projectId !== null && String(i.projectId) === projectId);
  return here ? { kind: "connected", integration: here } : { kind: "external", integration: candidates[0]! };
}
