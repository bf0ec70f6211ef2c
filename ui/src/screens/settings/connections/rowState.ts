// Whether a connected-accounts row can connect, is connected in this project, or is connected in
// another project (which this installation cannot disconnect).

import type { Integration } from "../../../api/integrations";

export type IntegrationLabel = "CALENDAR" | "EMAIL";
export type RowState = { kind: "connect" } | { kind: "connected"; integration: Integration } | { kind: "external"; integration: Integration };

const isCandidate = (i: Integration, label: IntegrationLabel) =>
  i.type === "google" && (i.status === "active" || i.status === "connected") && Array.isArray(i.labels) && i.labels.includes(label);

export function rowState(integrations: readonly Integration[], label: IntegrationLabel, projectId: string | null): RowState {
  const candidates = integrations.filter((i) => isCandidate(i, label));
  if (candidates.length === 0) return { kind: "connect" };
  const here = projectId === null ? undefined : candidates.find((i) => i.projectId !== undefined && i.projectId !== null && String(i.projectId) === projectId);
  return here ? { kind: "connected", integration: here } : { kind: "external", integration: candidates[0]! };
}
