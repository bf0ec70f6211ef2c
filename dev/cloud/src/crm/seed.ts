// The seeded CRM of a project: 200 accounts with 2,000 contacts, deals across the pipeline (one
// in a stage outside it, one without a stage), and tasks due yesterday, today and later. Values
// come in the loose shapes the cloud uses: bare and under {value}, "[12]", "$12,500", a blank
// account name, a "2 days ago" due date.

import type { Json } from "../world.js";

export interface CrmState {
  accounts: Json[];
  // Every task answered at once (the long-list figures).
  longLists?: boolean;
  contacts: Json[];
  deals: Map<string, Json>;
  tasks: Map<string, Json>;
  members: Json[];
  nextId: number;
}

const INDUSTRIES = ["Software", "Finance", "Healthcare", "Retail", "Logistics", "Media"];
const FIRST = ["Ana", "Ben", "Chloe", "Dev", "Eli", "Fay", "Gus", "Hana", "Ivo", "Jia"];
const LAST = ["Moreau", "Okafor", "Silva", "Tanaka", "Novak", "Berg", "Khan", "Lopez", "Reed", "Stone"];
const STAGES = ["Discovery", "Proposal", "Negotiation", "Closed Won", "Closed Lost"];

const DAY = 86_400_000;

export function seedCrm(now = Date.now()): CrmState {
  const members: Json[] = [
    { personId: 101, name: "Morgan Lee", email: "morgan@corvane.test", roleId: "preset:project:owner" },
    { personId: 102, name: "Sam Ortiz", email: "sam@corvane.test", roleId: "preset:project:member" },
    { personId: 103, name: "", email: "riley@corvane.test", roleId: "preset:project:member" },
  ];
  const accounts: Json[] = [];
  const contacts: Json[] = [];
  for (let i = 1; i <= 200; i++) {
    const name = i === 7 ? "" : `Account ${String(i).padStart(3, "0")}`;
    const domain = `account${i}.example.com`;
    accounts.push({
      id: `acc-${i}`,
      name,
      domain,
      industry: INDUSTRIES[i % INDUSTRIES.length],
      ownerName: members[i % 2]!.name,
      dealValue: i % 3 === 0 ? `$${(i * 1250).toLocaleString("en-US")}` : String(i * 1000),
      last_seen: i % 4 === 0 ? "2 days ago" : new Date(now - (i % 9) * DAY).toISOString(),
      intent: ["rising", "declining", "steady", "High"][i % 4],
    });
    for (let j = 0; j < 10; j++) {
      const n = (i - 1) * 10 + j;
      const first = FIRST[n % FIRST.length]!;
      const last = LAST[Math.floor(n / 10) % LAST.length]!;
      contacts.push({
        // Contact ids are numbers as text: the task drawer sends the chosen one as a number.
        id: String(50_001 + n),
        name: `${first} ${last} ${n + 1}`,
        email: `${first.toLowerCase()}.${n + 1}@${domain}`,
        job_title: ["CTO", "champion", "VP Sales", "detractor", "Engineer"][n % 5],
        phone: `+1 555 01${String(n % 100).padStart(2, "0")}`,
        accountId: `acc-${i}`,
        last_seen: new Date(now - (n % 20) * 3_600_000).toISOString(),
        total_events: String((n * 7) % 90),
      });
    }
  }
  const deals = new Map<string, Json>();
  const deal = (n: number, stage: string | null, amount: unknown, account: number) => {
    const created = new Date(now - (40 - n) * DAY);
    const month = created.toLocaleString("en-US", { month: "short" });
    deals.set(`deal-${n}`, {
      id: { value: `deal-${n}` },
      name: n % 2 ? { value: `Deal ${n}` } : `Deal ${n}`,
      stageId: stage === null ? { value: "" } : { value: String(STAGES.indexOf(stage) + 1 || stage), name: stage },
      amount: { value: amount },
      accountId: { value: `acc-${account}`, name: accounts[account - 1]!.name },
      createDate: n % 3 ? { value: `${month} ${created.getDate()}, ${created.getFullYear()} 09:30 AM`, localMillis: created.getTime() } : { value: `${month} ${created.getDate()}, ${created.getFullYear()} 09:30` },
      closeDate: { value: `${month} ${created.getDate() % 28 + 1}, ${created.getFullYear() + 1}` },
      ownerId: { value: String(members[n % 2]!.personId), name: members[n % 2]!.name },
      priority: { value: ["low", "medium", "high", "urgent"][n % 4] },
      type: { value: ["new_business", "upsell", "renewal", "cross_sell", "other"][n % 5] },
      tags: n % 2 ? '["q1","inbound"]' : "expansion, emea",
    });
  };
  let n = 1;
  for (const stage of STAGES) for (let k = 0; k < 3; k++) deal(n++, stage, k === 1 ? `$${(n * 2500).toLocaleString("en-US")}` : n * 1000, n);
  deal(n++, "Legal Review", 42_000, 3);
  deal(n++, null, "soon", 4);

  const tasks = new Map<string, Json>();
  const task = (t: number, title: string, type: string, due: unknown, status: string, priority: string, contact: number, dealId?: string) =>
    tasks.set(`task-${t}`, {
      "task-title": { value: title },
      "task-type": { value: type },
      "task-status": { value: status },
      "due-to": typeof due === "number" ? { value: new Date(due).toISOString(), timestamp: due } : { value: due },
      dueDate: typeof due === "number" ? due : now - 2 * DAY,
      priority: { value: priority },
      "assigned-to": { value: String(members[t % 2]!.personId), name: members[t % 2]!.name, id: String(members[t % 2]!.personId) },
      "associated-user": { value: contacts[contact]!.name, id: contacts[contact]!.id, email: contacts[contact]!.email },
      masterId: contacts[contact]!.id,
      dealId: dealId ?? null,
      description: `Follow up on ${title.toLowerCase()}.`,
    });
  const start = new Date(now);
  start.setHours(0, 0, 0, 0);
  const today = start.getTime();
  task(1, "Send the proposal", "email", today - DAY + 3_600_000, "incomplete", "high", 0, "deal-4");
  task(2, "Call about renewal", "call", "2 days ago", "incomplete", "medium", 11);
  task(3, "Connect on LinkedIn", "linkedin", today + 11 * 3_600_000, "incomplete", "low", 22);
  task(4, "Prepare the demo", "custom", today + 15 * 3_600_000, "incomplete", "high", 33, "deal-1");
  task(5, "Review the contract", "email", today + 3 * DAY, "incomplete", "medium", 44, "deal-7");
  task(6, "Quarterly check-in", "call", today + 6 * DAY, "incomplete", "low", 55);
  task(7, "Share the recap", "email", today - DAY, "completed", "medium", 66);
  return { accounts, contacts, deals, tasks, members, nextId: 1 };
}
