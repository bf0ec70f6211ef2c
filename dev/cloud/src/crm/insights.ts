// What the cloud has learnt about one contact: its most triggered events, its most visited pages,
// an overview of its events and a generated summary. Made up from the contact's number, so each
// contact has its own and a reload shows the same. Shapes vary as the cloud's do: the events come
// as a bare list, the pages under `_embedded`.

import type { Json } from "../world.js";

const EVENTS = ["Pricing page viewed", "Demo requested", "Docs searched", "Invite sent", "Report exported", "Integration connected"];
const PAGES = ["/pricing", "/docs/getting-started", "/blog/pipeline-hygiene", "/integrations", "/security", "/changelog"];

const numberOf = (c: Json) => Number(String(c.id).replace(/\D/g, "")) || 0;

export function contactInsight(c: Json, what: string, query: URLSearchParams): Json | Json[] | null {
  const n = numberOf(c);
  // Most first unless asked otherwise.
  const order = <T extends { count: number }>(list: T[]) => list.sort((a, b) => (query.get("ascending") === "true" ? a.count - b.count : b.count - a.count));
  switch (what) {
    case "most-triggered-events":
      return order(EVENTS.slice(0, 3 + (n % 4)).map((eventName, i) => ({ eventName, count: ((n + i * 13) % 40) + 1 })));
    case "most-visited-pages":
      return {
        _embedded: {
          pages: order(PAGES.slice(0, 2 + (n % 5)).map((url, i) => ({ url, title: url.split("/").filter(Boolean).pop() ?? "home", count: ((n * 3 + i * 7) % 60) + 1 }))),
        },
      };
    case "event-overview":
      return { totalEvents: Number(c.total_events) || 0, pageViews: (n * 5) % 120, sessions: (n % 12) + 1, lastEventAt: c.last_seen };
    case "summary":
      return {
        summary: `${c.name} (${c.job_title}) has looked at pricing ${(n % 5) + 1} times this month and asked about integrations; a good moment for a follow-up call.`,
      };
  }
  return null;
}
