// What a run of the stand-in is told through its environment (the program passes its own
// environment on, so tests set these around the program).
//
//   CORVANE_DEV_DAEMON_MODE     comma-separated faults: occupied, silent, garbage, late-marker,
//                               exit, require-sqlcipher
//   CORVANE_DEV_DAEMON_LISTEN_DELAY_MS   wait this long before listening
//   CORVANE_DEV_DAEMON_PORTS    ports to try in order (default 8769,8779; 0 picks a free one)
//   CORVANE_DEV_DAEMON_TOKEN    the token to write (default: a fresh random one)
//   CORVANE_DEV_DAEMON_RECORD   a file that gets one JSON line per frame received or sent
//   CORVANE_DEV_DAEMON_CONTROL  a port for the test controls (0 picks a free one; unset: none)
//   CORVANE_DEV_DAEMON_SIGNED_IN  "1": start signed in (with CORVANE_DEV_DAEMON_EMAIL)
//   CORVANE_DEV_DAEMON_EMAIL    the signed-in user's address (default ada@corvane.test)
//   CORVANE_DEV_DAEMON_CODE     the sign-in code to expect (default: a fresh one per request)
//   CORVANE_DEV_DAEMON_JWT      the cloud token handed to the windows (default: a fresh one)
//   CORVANE_DEV_DAEMON_DEALS    the daemon's deals: "sample", a whole number of generated ones, or
//                               a JSON list (default: none)
//   CORVANE_DEV_DAEMON_CLOUD    the cloud stand-in finished consents are saved to (consent.ts)

import { dealsFromEnv } from "./deals.js";

export type Fault = "occupied" | "silent" | "garbage" | "late-marker" | "exit" | "require-sqlcipher";

const FAULTS: readonly Fault[] = ["occupied", "silent", "garbage", "late-marker", "exit", "require-sqlcipher"];

export interface Settings {
  faults: Set<Fault>;
  listenDelayMs: number;
  ports: number[];
  token?: string;
  recordPath?: string;
  controlPort?: number;
  signedIn: boolean;
  email: string;
  code?: string;
  jwt?: string;
  deals: unknown[];
}

export function readSettings(env: NodeJS.ProcessEnv = process.env): Settings {
  const faults = new Set<Fault>();
  for (const raw of (env.CORVANE_DEV_DAEMON_MODE ?? "").split(",")) {
    const name = raw.trim();
    if (!name || name === "normal") continue;
    if (!(FAULTS as readonly string[]).includes(name)) throw new Error(`unknown mode ${name}`);
    faults.add(name as Fault);
  }
  const ports = (env.CORVANE_DEV_DAEMON_PORTS ?? "8769,8779")
    .split(",")
    .map((p) => Number.parseInt(p.trim(), 10))
    .filter((p) => Number.isInteger(p) && p >= 0 && p < 65536);
  const control = Number.parseInt(env.CORVANE_DEV_DAEMON_CONTROL ?? "", 10);
  const code = env.CORVANE_DEV_DAEMON_CODE?.trim();
  if (code && !/^\d{6}$/.test(code)) throw new Error("CORVANE_DEV_DAEMON_CODE must be six digits");
  return {
    faults,
    listenDelayMs: Number.parseInt(env.CORVANE_DEV_DAEMON_LISTEN_DELAY_MS ?? "0", 10) || 0,
    ports: ports.length ? ports : [8769, 8779],
    token: env.CORVANE_DEV_DAEMON_TOKEN || undefined,
    recordPath: env.CORVANE_DEV_DAEMON_RECORD || undefined,
    controlPort: Number.isInteger(control) && control >= 0 && control < 65536 ? control : undefined,
    signedIn: env.CORVANE_DEV_DAEMON_SIGNED_IN === "1",
    email: env.CORVANE_DEV_DAEMON_EMAIL?.trim() || "ada@corvane.test",
    code: code || undefined,
    jwt: env.CORVANE_DEV_DAEMON_JWT || undefined,
    deals: dealsFromEnv(env.CORVANE_DEV_DAEMON_DEALS),
  };
}
