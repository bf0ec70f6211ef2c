// A recorded meeting with a long transcript, for the benchmarks of the meeting screens: seeded
// with {"longMeeting": {"utterances": N, "speakers": M}} through POST /__dev/users, it joins the
// account's seeded meetings as "m-long" (one microphone speaker, the others from the loopback).

import type { Json } from "./world.js";

export interface LongMeeting {
  utterances: number;
  speakers: number;
}

const WORDS = ["pipeline", "renewal", "security", "review", "budget", "timeline", "rollout", "pilot", "contract", "owner", "launch", "question"];

export function longMeetingSeed(seed: Json): LongMeeting | null {
  const l = seed.longMeeting as Json | undefined;
  if (!l || typeof l !== "object") return null;
  const utterances = Number(l.utterances);
  const speakers = Number(l.speakers);
  if (!Number.isInteger(utterances) || utterances < 1 || utterances > 100_000) return null;
  if (!Number.isInteger(speakers) || speakers < 1 || speakers > 64) return null;
  return { utterances, speakers };
}

export function longMeeting(spec: LongMeeting, now: number): Json {
  const names = Array.from({ length: spec.speakers - 1 }, (_, i) => `Speaker ${String.fromCharCode(65 + i)}`);
  const utterances: Json[] = [];
  let t = 0;
  for (let i = 0; i < spec.utterances; i++) {
    const who = i % spec.speakers;
    const length = 2 + (i % 5);
    const words = Array.from({ length: 8 + (i % 9) }, (_, k) => WORDS[(i + k * 7) % WORDS.length]).join(" ");
    const u: Json = { start: t, end: t + length, words: `${i + 1}. ${words}.` };
    if (who === spec.speakers - 1) Object.assign(u, { name: "You", source: "microphone", channel: 0 });
    else Object.assign(u, { name: names[who], source: "speaker", channel: 1, speaker_id: `loop:${who}` });
    utterances.push(u);
    t += length + 0.5;
  }
  const start = now - 3 * 24 * 3600 * 1000;
  return {
    id: "m-long",
    title: "Quarterly planning marathon",
    status: "completed",
    startTime: start,
    endTime: start + Math.round(t * 1000),
    participants: names.map((name) => ({ name, email: `${name.replace(" ", ".").toLowerCase()}@example.com` })),
    transcript: { participants: names, utterances },
    notes: [],
  };
}
