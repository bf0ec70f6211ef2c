// Deals as the daemon keeps them after a sync: already in the board's shape. The ids are the
// cloud stand-in's seeded ones, so a stage change the board sends for one of them reaches a deal
// the cloud knows.
export const SAMPLE_DEALS: readonly Record<string, unknown>[] = [
  { id: "deal-1", name: "Synced: Analytical Engines renewal", stage: "Discovery", accountId: "account-1", accountName: "Analytical Engines", value: 48000, closeDate: "Jan 30", lastActivity: "today", createdAtMs: Date.UTC(2026, 10, 2), ownerName: "Ada", dealPriority: "high", dealType: "renewal", tags: ["synced"] },
  { id: "deal-2", name: "Synced: Difference Engine pilot", stage: "Proposal", accountId: "account-2", accountName: "Difference Works", value: 12000, closeDate: "Feb 14", lastActivity: "yesterday", createdAtMs: Date.UTC(2026, 10, 5), ownerName: "Charles", dealPriority: "medium", dealType: "new_business", tags: [] },
  { id: "deal-3", name: "Synced: Jacquard loom upgrade", stage: "Negotiation", accountId: "account-3", accountName: "Jacquard Textiles", value: 7500, closeDate: "Mar 1", lastActivity: "3 days ago", createdAtMs: Date.UTC(2026, 10, 9), ownerName: "Ada", dealPriority: "low", dealType: "upsell", tags: [] },
];

// CORVANE_DEV_DAEMON_DEALS: "sample" for the deals above, a whole number for that many generated
// ones, a JSON list for exactly those.
export function dealsFromEnv(raw: string | undefined): unknown[] {
  const text = raw?.trim();
  if (!text) return [];
  if (text === "sample") return SAMPLE_DEALS.map((d) => ({ ...d }));
  if (/^\d+$/.test(text)) {
    const n = Number(text);
    if (n > 100_000) throw new Error("CORVANE_DEV_DAEMON_DEALS: at most 100000 deals");
    return manyDeals(n);
  }
  const parsed: unknown = JSON.parse(text);
  if (!Array.isArray(parsed)) throw new Error("CORVANE_DEV_DAEMON_DEALS must be \"sample\", a whole number or a JSON list");
  return parsed;
}

const STAGES = ["Discovery", "Proposal", "Negotiation", "Closed Won", "Closed Lost"];
const ACCOUNTS = ["Northwind", "Fabrikam", "Contoso", "Litware", "Adatum", "Tailspin", "Wingtip"];

// As many deals as a test asks for: home's benchmark needs thousands.
export function manyDeals(count: number): Record<string, unknown>[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `bench-deal-${i + 1}`,
    name: `${ACCOUNTS[i % ACCOUNTS.length]} deal ${i + 1}`,
    stage: STAGES[i % STAGES.length],
    accountId: `acct-${i % ACCOUNTS.length}`,
    accountName: ACCOUNTS[i % ACCOUNTS.length],
    value: 1000 + ((i * 37) % 90) * 500,
  }));
}
