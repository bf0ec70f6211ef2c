// A project's first meetings: every status, every transcript and summary form, bare-text notes,
// preparation, a recording at the content origin, and enough history for a second page.

import type { Json } from "./world.js";

const MIN = 60_000;
const DAY = 24 * 60 * MIN;

export const SEEDED_RECORDING_SECONDS = 12;

function utterances(lines: [string, string, number][], participants: string[]): Json[] {
  let t = 0;
  return lines.map(([name, words, seconds]) => {
    const u: Json = { name, start: t, end: t + seconds, words };
    if (name === "You") Object.assign(u, { source: "microphone", channel: 0 });
    else Object.assign(u, { source: "speaker", channel: 1, speaker_id: `loop:${participants.indexOf(name)}` });
    t += seconds + 0.5;
    return u;
  });
}

const reviewLines: [string, string, number][] = [
  ["Priya Natarajan", "Thanks for making time. I'd like to walk through the rollout plan for the analytics workspace.", 5],
  ["You", "Sounds good. Where did the pilot land with the regional teams?", 3],
  ["Marcus Lee", "Four of six teams are active daily. The other two are waiting on the SSO change.", 4.5],
  ["Priya Natarajan", "Budget is approved for the second phase, but procurement wants the security review first.", 5],
  ["You", "I can send the questionnaire today and book the review for next week.", 3.5],
  ["Marcus Lee", "Great. Let's also agree on the success metrics before the kickoff.", 3],
];

export function seedMeetings(me: { personId: string; name: string; email: string }, contentOrigin: string, now = Date.now()): Json[] {
  const creator = { name: me.name, value: me.personId };
  const colleague = { name: "Dana Whitfield", value: "p-dana" };
  const at = (dayOffset: number, hour: number, minute = 0) => {
    const d = new Date(now + dayOffset * DAY);
    d.setHours(hour, minute, 0, 0);
    return d.getTime();
  };
  const reviewParticipants = ["Priya Natarajan", "Marcus Lee"];
  const meetings: Json[] = [
    {
      id: "m-live-standup",
      title: "Pipeline stand-up",
      status: "ongoing",
      startTime: now - 12 * MIN,
      endTime: null,
      meetingUrl: "https://meet.google.com/abc-defg-hij",
      participants: [{ name: "Priya Natarajan", email: "priya@northwind.example" }, "marcus@northwind.example"],
      createdBy: creator,
      transcript: { participants: ["Priya Natarajan"], utterances: utterances([["Priya Natarajan", "Let's start with the renewals due this month.", 3]], ["Priya Natarajan"]) },
      notes: [],
    },
    {
      id: "m-next-qbr",
      title: "Quarterly business review — Northwind",
      status: "scheduled",
      startTime: at(1, 10),
      endTime: at(1, 11),
      meetingUrl: "https://zoom.us/j/5550101",
      description: "Review adoption, renewal timeline and expansion options.",
      participants: [{ name: "Priya Natarajan", email: "priya@northwind.example" }, { name: "Marcus Lee", email: "marcus@northwind.example" }],
      createdBy: creator,
      notes: [],
      prep: {
        accounts: {
          "acc-northwind": {
            name: "Northwind Traders",
            domain: "northwind.example",
            deals: [{ id: "d-1", name: "Analytics expansion", value: 48000, stage: "Proposal" }],
            tasks: [
              { id: "t-1", name: "Send security questionnaire", assignee: "Dana Whitfield", createdAt: now - 3 * DAY },
              { id: "t-2", name: "Share pilot usage report", assignee: me.name, createdAt: now - 8 * DAY },
            ],
            activity: [
              { timestamp: now - 2 * 3600_000, masterId: "a-1", eventTitle: "Opened the pricing page" },
              { timestamp: Math.floor((now - 3 * DAY) / 1000), masterId: "a-2", eventTitle: "Replied to the rollout e-mail" },
              { timestamp: new Date(now - 20 * DAY).toISOString().slice(0, 10), masterId: "a-3", eventTitle: "Attended the product webinar" },
            ],
          },
        },
      },
    },
    {
      id: "m-next-intro",
      title: "Intro call with Fabrikam",
      status: "upcoming",
      startTime: at(2, 15, 30),
      endTime: at(2, 16),
      meetingUrl: "https://teams.microsoft.com/l/meetup-join/1",
      participants: ["ops@fabrikam.example"],
      createdBy: colleague,
      notes: [],
    },
    {
      id: "m-review",
      title: "Rollout review with Northwind",
      status: "completed",
      startTime: at(-1, 14),
      endTime: at(-1, 14, 45),
      meetingUrl: "https://zoom.us/j/5550199",
      participants: reviewParticipants.map((name) => ({ name, email: `${name.split(" ")[0]!.toLowerCase()}@northwind.example` })),
      createdBy: creator,
      recordingUrl: `${contentOrigin}/content/recordings/m-review.wav`,
      transcript: { participants: reviewParticipants, utterances: utterances(reviewLines, reviewParticipants) },
      notes: [
        { type: "note", start: 0, text: "Security review blocks phase two." },
        { type: "star", start: 12, text: "" },
        { type: "good", start: 20, text: "Budget approved" },
      ],
      summary: {
        general: [
          { title: "Meeting purpose", description: "Agree the next steps of the analytics rollout.", elements: [] },
          {
            title: "Key points",
            description: "",
            elements: [
              { start: 13, content: "Pilot adoption", subContent: [{ start: 13, content: "Four of six teams active daily" }, { start: 15, content: "Two wait on SSO" }] },
              { start: 5, content: "Rollout plan", subContent: [] },
            ],
          },
        ],
        action_items: [{ title: "Action items", description: "", elements: [{ start: 24, content: "Send the security questionnaire", subContent: [] }] }],
      },
    },
    {
      id: "m-debrief",
      title: "Partner debrief",
      status: "completed",
      startTime: at(-2, 11),
      endTime: at(-2, 11, 30),
      meetingUrl: "https://meet.google.com/xyz-abcd-efg",
      participants: [{ name: "Dana Whitfield", email: "dana@corvane.example" }],
      createdBy: colleague,
      notes: "Bare text note: follow up with the partner team about co-marketing.",
      transcript: "Dana: The partner wants a joint webinar in March.\nYou: Let's draft an outline this week.",
      summary: {
        summaries: {
          general: {
            sections: [{ title: "Highlights" }, { title: "Next steps" }, { title: "Empty" }],
            value: {
              Highlights: "<p>Joint webinar in <b>March</b></p><p>Co-marketing budget &amp; timeline</p><img src=\"/__dev/beacon\" onerror=\"window.__summaryScript=1\">",
              "Next steps": "<ul><li>Draft the outline</li><li>Share with the partner</li></ul>",
              Empty: "<p> </p>",
            },
          },
        },
      },
    },
    {
      id: "m-voice-memo",
      title: "Voice memo: pricing ideas",
      startTime: at(-3, 9, 15),
      endTime: at(-3, 9, 20),
      participants: [],
      createdBy: creator,
      summary: "Three pricing ideas: usage tiers, annual discount, and a starter plan.",
      notes: [],
    },
    { id: "m-canceled", title: "Vendor sync", status: "canceled", startTime: at(-3, 16), endTime: at(-3, 16, 30), meetingUrl: "https://zoom.us/j/1", participants: [], createdBy: creator },
    { id: "m-skipped", title: "Phone check-in with Contoso", status: "skipped", startTime: at(-4, 10), meetingUrl: "tel:+15550100", participants: ["it@contoso.example"], createdBy: colleague },
    { id: "m-processing", title: "Customer review — Tailspin", status: "processing", startTime: at(-4, 13), endTime: at(-4, 13, 50), meetingUrl: "https://meet.google.com/tail-spin", participants: [], createdBy: creator },
    { id: "m-recorded", title: "Design notes", status: "recorded", startTime: at(-5, 15), endTime: at(-5, 15, 25), participants: [], createdBy: creator, notes: [{ type: "note", text: "Use the compact layout." }] },
  ];
  // A long history, so that the list takes more than one page.
  const companies = ["Contoso", "Fabrikam", "Tailspin", "Litware", "Adatum", "Wingtip", "Proseware", "Lucerne"];
  for (let i = 0; i < 52; i++) {
    const company = companies[i % companies.length]!;
    meetings.push({
      id: `m-history-${i + 1}`,
      title: `${company} account sync #${i + 1}`,
      status: "completed",
      startTime: at(-6 - i, 9 + (i % 7)),
      endTime: at(-6 - i, 9 + (i % 7), 30),
      meetingUrl: i % 3 === 0 ? "https://zoom.us/j/77" : "https://meet.google.com/his-tory",
      participants: [{ name: `${company} lead`, email: `lead@${company.toLowerCase()}.example` }],
      createdBy: i % 2 === 0 ? creator : colleague,
      notes: [],
    });
  }
  for (const m of meetings) {
    m.createdAt ??= Number(m.startTime) - DAY;
    m.updatedAt ??= m.createdAt;
  }
  return meetings;
}

// A WAV of a soft tone with a pause every second: 16 kHz mono, 16-bit.
export function seededWav(seconds = SEEDED_RECORDING_SECONDS, rate = 16_000): Buffer {
  const samples = seconds * rate;
  const out = Buffer.alloc(44 + samples * 2);
  out.write("RIFF", 0);
  out.writeUInt32LE(36 + samples * 2, 4);
  out.write("WAVEfmt ", 8);
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20);
  out.writeUInt16LE(1, 22);
  out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * 2, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write("data", 36);
  out.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++) {
    const audible = i % rate < rate * 0.7;
    out.writeInt16LE(audible ? Math.round(3000 * Math.sin((2 * Math.PI * 440 * i) / rate)) : 0, 44 + i * 2);
  }
  return out;
}
