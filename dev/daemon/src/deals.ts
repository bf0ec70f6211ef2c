// Deals as the daemon keeps them after a sync: already in the board's shape. The ids are the
// cloud stand-in's seeded ones, so a stage change the board sends for one of them reaches a deal
// the cloud knows.
export const SAMPLE_DEALS: readonly Record<string, unknown>[] = [
  { id: "deal-1", name: "Synced: Analytical Engines renewal", stage: "Discovery", accountId: "account-1", accountName: "Analytical Engines", value: 48000, closeDate: "Jan 30", lastActivity: "today", createdAtMs: Date.UTC(2026, 10, 2), ownerName: "Ada", dealPriority: "high", dealType: "renewal", tags: ["synced"] },
  { id: "deal-2", name: "Synced: Difference Engine pilot", stage: "Proposal", accountId: "account-2", accountName: "Difference Works", value: 12000, closeDate: "Feb 14", lastActivity: "yesterday", createdAtMs: Date.UTC(2026, 10, 5), ownerName: "Charles", dealPriority: "medium", dealType: "new_business", tags: [] },
  { id: "deal-3", name: "Synced: Jacquard loom upgrade", stage: "Negotiation", accountId: "account-3", accountName: "Jacquard Textiles", value: 7500, closeDate: "Mar 1", lastActivity: "3 days ago", createdAtMs: Date.UTC(2026, 10, 9), ownerName: "Ada", dealPriority: "low", dealType: "upsell", tags: [] },
];

// CORVANE_DEV_DAEMON_DEALS: "sample" for the deals above, a JSON list for exactly those.
export function dealsFromEnv(raw: string | undefined): unknown[] {
  const text = raw?.trim();
  if (!text) return [];
  if (text === "sample") return SAMPLE_DEALS.map((d) => ({ ...d }));
  const parsed: unknown = JSON.parse(text);
  if (!Array.isArray(parsed)) throw new Error("CORVANE_DEV_DAEMON_DEALS must be \"sample\" or a JSON list");
  return parsed;
}
