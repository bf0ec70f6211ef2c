// The stand-in daemon: what the program and the web application expect of the real one.
import * as fs from "node:fs";
import * as http from "node:http";
import { WebSocketServer } from "ws";

import { dataDir } from "./data_dir.js";
import { Recorder } from "./record.js";
import { attach, listenFirst, occupiedServer } from "./server.js";
import { readSettings } from "./settings.js";
import { writeToken } from "./token.js";

function log(line: string): void {
  process.stdout.write(`[dev-daemon] ${line}\n`);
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

  const make = settings.faults.has("occupied")
    ? occupiedServer
    : () => {
        const server = http.createServer((_req, res) => res.writeHead(426).end());
        const wss = new WebSocketServer({ server });
        attach(wss, token, settings, recorder);
        return wss;
      };
  const { server, port } = await listenFirst(make, settings.ports);
  log(`listening on 127.0.0.1:${port}`);
  recorder.write({ event: "listening", port });

  const stop = (signal: string) => {
    log(`stopping (${signal})`);
    server.close();
    process.exit(0);
  };
  process.on("SIGTERM", () => stop("SIGTERM"));
  process.on("SIGINT", () => stop("SIGINT"));
}

main().catch((e: unknown) => {
  log(`failed: ${e instanceof Error ? e.message : String(e)}`);
  process.exit(1);
});
