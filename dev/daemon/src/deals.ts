// Deals the daemon pushes on demand, as many as a test asks for: the home screen's benchmark
// needs thousands.
//
//   POST /deals {count, connection?, port?}   replaces the deals and sends "deal:data"
import type { Hub } from "./hub.js";
import type { DaemonState } from "./state.js";

const STAGES = ["Discovery", "Proposal", "Negotiation", "Closed Won", "Closed Lost"];
const ACCOUNTS = ["Northwind", "Fabrikam", "Contoso", "Litware", "Adatum", "Tailspin", "Wingtip"];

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

export function dealActions(hub: Hub, state: DaemonState) {
  return {
    deals: (b: Record<string, unknown>) => {
      const count = typeof b.count === "number" && Number.isInteger(b.count) && b.count >= 0 && b.count <= 100_000 ? b.count : undefined;
      if (count === undefined) throw new Error("count must be a whole number from 0 to 100000");
      state.deals.splice(0, state.deals.length, ...(manyDeals(count) as unknown as typeof state.deals));
      const conns = hub.select({ connection: typeof b.connection === "number" ? b.connection : undefined, port: typeof b.port === "number" ? b.port : undefined });
      for (const c of conns) c.send({ type: "deal:data", deals: state.deals });
      return { sent: conns.map((c) => c.id), count };
    },
  };
}

// CORVANE_DEV_DAEMON_DEALS=N: the daemon starts with N generated deals (what "deal:fetch" answers).
export function seedDeals(state: DaemonState, env: NodeJS.ProcessEnv): void {
  const n = Number.parseInt(env.CORVANE_DEV_DAEMON_DEALS ?? "", 10);
  if (Number.isInteger(n) && n >= 0 && n <= 100_000) state.deals.splice(0, state.deals.length, ...(manyDeals(n) as unknown as typeof state.deals));
}
