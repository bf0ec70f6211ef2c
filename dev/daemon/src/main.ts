// The stand-in daemon: what the program and the web application expect of the real one.
import * as fs from "node:fs";
import * as net from "node:net";

import { startControl } from "./control.js";
import { dataDir } from "./data_dir.js";
import { Hub } from "./hub.js";
import { Recorder } from "./record.js";
import { readSettings } from "./settings.js";
import { DaemonState } from "./state.js";
import { seedDeals } from "./deals.js";
import { writeCloudTokens, writeToken } from "./token.js";

// The last lines of our own log, for "app:get-log-tail".
const LOG_TAIL_LINES = 200;
const tail: string[] = [];

function log(line: string): void {
  const stamped = `[dev-daemon] ${line}`;
  process.stdout.write(`${stamped}\n`);
  tail.push(`${new Date().toISOString()} ${stamped}`);
  if (tail.length > LOG_TAIL_LINES) tail.shift();
}

// Something that is not us on the port: plain HTTP 200 to anything.
function occupiedServer(): net.Server {
  return net.createServer((sock) => {
    sock.on("error", () => {});
    sock.once("data", () => sock.end("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"));
  });
}

async function listenOccupied(ports: number[]): Promise<number> {
  let last: unknown;
  for (const port of ports) {
    const server = occupiedServer();
    try {
      await new Promise<void>((resolve, reject) => {
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => resolve());
      });
      return (server.address() as net.AddressInfo).port;
    } catch (e) {
      last = e;
    }
  }
  throw last ?? new Error("no port to listen on");
}

async function main(): Promise<void> {
  const settings = readSettings();
  if (settings.faults.has("exit")) {
    log("exiting at once (mode exit)");
    process.exit(1);
  }
  if (settings.faults.has("require-sqlcipher")) {
    const lib = process.env.CORVANE_SQLCIPHER_DYLIB;
    if (!lib || !fs.existsSync(lib)) {
      log("no SQLCipher library: refusing to open an unencrypted store");
      process.exit(1);
    }
  }
  const dir = dataDir();
  const token = writeToken(dir, settings.token);
  log(`token written to ${dir}`);
  const recorder = new Recorder(settings.recordPath);
  if (settings.listenDelayMs > 0) await new Promise((r) => setTimeout(r, settings.listenDelayMs));

  if (settings.faults.has("occupied")) {
    const port = await listenOccupied(settings.ports);
    log(`listening on 127.0.0.1:${port}`);
    recorder.write({ event: "listening", port });
  } else {
    const state = new DaemonState(settings);
    seedDeals(state, process.env);
    state.onTokensChanged = (issued) => writeCloudTokens(dir, issued);
    writeCloudTokens(dir, state.issued);
    const hub = new Hub(token, settings, state, recorder, {
      log,
      // The code is for the person at the terminal; it stays out of the log tail.
      printCode: (email, code) => process.stdout.write(`[dev-daemon] sign-in code for ${email}: ${code}\n`),
      logTail: () => tail.join("\n"),
    });
    // The first free port of the list, as the real daemon takes the fallback when the primary is taken.
    let port: number | undefined;
    let last: unknown;
    for (const p of settings.ports) {
      try {
        port = await hub.listen(p);
        break;
      } catch (e) {
        last = e;
      }
    }
    if (port === undefined) throw last ?? new Error("no port to listen on");
    log(`listening on 127.0.0.1:${port}`);
    recorder.write({ event: "listening", port });
    log(state.signedIn ? `signed in as ${state.user.email}` : "signed out: request a sign-in code from the window");
    if (settings.controlPort !== undefined) {
      const control = await startControl(settings.controlPort, hub, state, (next) => {
        hub.token = writeToken(dir, next);
        log("token rotated");
        return hub.token;
      });
      log(`control on 127.0.0.1:${control}`);
    }
  }

  const stop = (signal: string) => {
    log(`stopping (${signal})`);
    process.exit(0);
  };
  process.on("SIGTERM", () => stop("SIGTERM"));
  process.on("SIGINT", () => stop("SIGINT"));
}

main().catch((e: unknown) => {
  log(`failed: ${e instanceof Error ? e.message : String(e)}`);
  process.exit(1);
});
