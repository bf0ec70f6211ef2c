// "ipc-token": written whole or not at all, readable by the user alone.
import { randomBytes } from "node:crypto";
import * as fs from "node:fs";
import * as path from "node:path";

// A file of the data directory, replaced whole, readable by the user alone.
function writePrivate(dir: string, name: string, content: string): void {
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  const tmp = path.join(dir, `.${name}.${process.pid}.${randomBytes(4).toString("hex")}`);
  const fd = fs.openSync(tmp, "wx", 0o600);
  try {
    fs.writeSync(fd, content);
    fs.fsyncSync(fd);
  } finally {
    fs.closeSync(fd);
  }
  fs.renameSync(tmp, path.join(dir, name));
}

export function writeToken(dir: string, token: string = randomBytes(32).toString("hex")): string {
  writePrivate(dir, "ipc-token", token);
  return token;
}

// The cloud stand-in accepts the cloud tokens this daemon issued, read from this file on every
// request: { token: e-mail }.
export const CLOUD_TOKENS_FILE = "dev-cloud-tokens.json";
export function writeCloudTokens(dir: string, tokens: ReadonlyMap<string, string>): void {
  writePrivate(dir, CLOUD_TOKENS_FILE, JSON.stringify(Object.fromEntries(tokens)));
}
