// The stand-in daemon (dev/daemon) for the browser tests, on the daemon's own ports (the page's
// security policy admits no others), with its test controls on a free port.

import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "@playwright/test";
import { answerLive, freshInstall, installBridge, type BridgeScript } from "./bridge";

const entry = fileURLToPath(new URL("../../../dev/daemon/dist/main.js", import.meta.url));

export interface Frame {
  dir: "in" | "out";
  message: Record<string, unknown>;
}
export interface ConnectionRecord {
  id: number;
  port: number;
  authed: boolean;
  frames: Frame[];
  closed?: number;
}

export class StandIn {
  private constructor(
    private readonly child: ChildProcess,
    readonly dataDir: string,
    readonly controlPort: number,
    private readonly output: string[],
  ) {}

  static async start(env: Record<string, string> = {}, dataDir = mkdtempSync(join(tmpdir(), "corvane-daemon-"))): Promise<StandIn> {
    const child = spawn(process.execPath, [entry], {
      env: { ...process.env, CORVANE_DATA_DIR: dataDir, CORVANE_DEV_DAEMON_CONTROL: "0", ...env },
      stdio: ["ignore", "pipe", "pipe"],
    });
    const output: string[] = [];
    const port = await new Promise<number>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the stand-in did not start:\n${output.join("")}`)), 30_000);
      const seen = (chunk: Buffer) => {
        output.push(chunk.toString());
        const m = /control on 127\.0\.0\.1:(\d+)/.exec(output.join(""));
        if (m) {
          clearTimeout(timer);
          resolve(Number(m[1]));
        }
      };
      child.stdout!.on("data", seen);
      child.stderr!.on("data", seen);
      child.once("exit", (code) => reject(new Error(`the stand-in exited with ${code}:\n${output.join("")}`)));
    });
    return new StandIn(child, dataDir, port, output);
  }

  token(): string {
    return readFileSync(join(this.dataDir, "ipc-token"), "utf8").trim();
  }

  log(): string {
    return this.output.join("");
  }

  async control(action: string, body: Record<string, unknown> = {}): Promise<Record<string, unknown>> {
    const res = await fetch(`http://127.0.0.1:${this.controlPort}/${action}`, { method: "POST", body: JSON.stringify(body) });
    const value = (await res.json()) as Record<string, unknown>;
    if (!res.ok) throw new Error(`${action}: ${JSON.stringify(value)}`);
    return value;
  }

  async connections(): Promise<ConnectionRecord[]> {
    const res = await fetch(`http://127.0.0.1:${this.controlPort}/frames`);
    return ((await res.json()) as { connections: ConnectionRecord[] }).connections;
  }

  // Ends the process and waits for it, so its ports are free for the next one.
  async stop(keepData = false): Promise<void> {
    if (this.child.exitCode === null) {
      const gone = new Promise((r) => this.child.once("exit", r));
      this.child.kill("SIGTERM");
      await gone;
    }
    if (!keepData) rmSync(this.dataDir, { recursive: true, force: true });
  }
}

// A page of the program talking to the stand-in over its real socket client.
export async function openWithDaemon(page: Page, path: string, dataDir: string, script: Partial<BridgeScript> = {}): Promise<void> {
  // The token as the program reads it: the file in the data directory at the time of the call.
  await answerLive(page, "read_ipc_token", () => readFileSync(join(dataDir, "ipc-token"), "utf8").trim());
  await installBridge(page, { label: "main", replies: freshInstall, live: ["read_ipc_token"], ...script });
  await page.goto(path);
}
