// The update service's stand-in: the manifest at "/desktop/latest.json" and the packages it
// names, signed with the test key (testKey.ts). A control call (or --update-mode at start)
// switches what the manifest says:
//   "none"           no release at all (HTTP 204), the default: a development session is offered
//                    nothing to install unless it asks
//   "newer"          a release after the running one ("0.2.1" unless told), a good signature
//   "same"           the running release ("0.2.0-64")
//   "error"          HTTP 500
//   "bad-signature"  a newer release whose signature does not match its package
// The package is a small installation of its own (marked as one, as every package of the program
// is), or the files of a folder the test names.

import { filesOf, tarGz, type PackageFile } from "./tar.js";
import { signatureFile } from "./minisign.js";
import { publicKeySetting } from "./testKey.js";

export type UpdateMode = "none" | "newer" | "same" | "error" | "bad-signature";
export const UPDATE_MODES: readonly UpdateMode[] = ["none", "newer", "same", "error", "bad-signature"];
const MODES = UPDATE_MODES;

export const RUNNING_VERSION = "0.2.0-64";
const DEFAULT_NEWER = "0.2.1";
const PACKAGE_NAME = "corvane-hud.tar.gz";
const PLATFORM = "linux-x86_64";
const INSTALLATION_MARKER = { path: "corvane-hud.installation", data: Buffer.from("corvane-hud\n"), mode: 0o644 };

interface State {
  mode: UpdateMode;
  version: string;
  notes: string;
  files: PackageFile[] | null; // null: the default tree
  packageDir: string | null;
  packageUrl: string | null; // replaces the package's address in the manifest
}

interface Seen {
  at: number;
  path: string;
  status: number;
}

export interface Answer {
  status: number;
  headers: Record<string, string>;
  body: Buffer | string;
}

function defaultState(mode: UpdateMode): State {
  return { mode, version: DEFAULT_NEWER, notes: "Stand-in release", files: null, packageDir: null, packageUrl: null };
}

export class DesktopUpdates {
  private readonly startMode: UpdateMode;
  private state: State;
  // `startMode` is what a reset goes back to.
  constructor(startMode: UpdateMode = "none") {
    this.startMode = startMode;
    this.state = defaultState(startMode);
  }
  private seen: Seen[] = [];
  private built: { key: string; bytes: Buffer } | null = null;

  isUpdatePath(method: string, path: string): boolean {
    return method === "GET" && (path === "/desktop/latest.json" || path.startsWith("/desktop/packages/"));
  }

  private packageBytes(): Buffer {
    const s = this.state;
    const files =
      s.packageDir !== null
        ? filesOf(s.packageDir)
        : (s.files ?? [
            { path: "corvane-hud", data: Buffer.from(`#!/bin/sh\necho "corvane-hud ${s.version}"\n`), mode: 0o755 },
            { path: "VERSION", data: Buffer.from(`${s.version}\n`), mode: 0o644 },
            INSTALLATION_MARKER,
          ]);
    // Built once per state: a folder's package is what it held when first asked for.
    const key = JSON.stringify([s.version, s.packageDir, s.files?.map((f) => [f.path, f.mode, f.data.toString("base64")])]);
    if (this.built?.key !== key) this.built = { key, bytes: tarGz(files) };
    return this.built.bytes;
  }

  // `host` is the request's Host header, so that a stand-in on any port names its own packages.
  answer(path: string, host: string): Answer {
    const reply = (a: Answer) => {
      this.seen.push({ at: Date.now(), path, status: a.status });
      return a;
    };
    const s = this.state;
    if (path === "/desktop/latest.json") {
      if (s.mode === "none") return reply({ status: 204, headers: {}, body: "" });
      if (s.mode === "error") return reply({ status: 500, headers: { "Content-Type": "text/plain" }, body: "update service failure" });
      const version = s.mode === "same" ? RUNNING_VERSION : s.version;
      const bytes = this.packageBytes();
      const signed = s.mode === "bad-signature" ? Buffer.concat([bytes, Buffer.from("tampered")]) : bytes;
      const manifest = {
        version,
        notes: s.notes,
        pub_date: new Date().toISOString(),
        platforms: {
          [PLATFORM]: {
            url: s.packageUrl ?? `http://${host}/desktop/packages/${version}/${PACKAGE_NAME}`,
            signature: Buffer.from(signatureFile(signed, PACKAGE_NAME)).toString("base64"),
          },
        },
      };
      return reply({ status: 200, headers: { "Content-Type": "application/json" }, body: JSON.stringify(manifest) });
    }
    if (path.endsWith(`/${PACKAGE_NAME}`)) {
      return reply({ status: 200, headers: { "Content-Type": "application/gzip" }, body: this.packageBytes() });
    }
    return reply({ status: 404, headers: { "Content-Type": "text/plain" }, body: "no such package" });
  }

  // GET: the state and every request served; POST: change the state (members left out keep
  // their value); DELETE: back to the default, record cleared.
  control(method: string, body: Record<string, unknown>): { status: number; body?: unknown } {
    if (method === "GET") return { status: 200, body: { ...this.describe(), requests: this.seen } };
    if (method === "DELETE") {
      this.reset();
      return { status: 204 };
    }
    if (method !== "POST") return { status: 405, body: { error: "GET, POST or DELETE" } };
    const next = { ...this.state };
    if (body.mode !== undefined) {
      if (!MODES.includes(body.mode as UpdateMode)) return { status: 400, body: { error: `mode is one of ${MODES.join(", ")}` } };
      next.mode = body.mode as UpdateMode;
    }
    for (const key of ["version", "notes"] as const) {
      if (body[key] === undefined) continue;
      if (typeof body[key] !== "string" || body[key] === "") return { status: 400, body: { error: `${key} is a text` } };
      next[key] = body[key];
    }
    if (body.packageUrl !== undefined) {
      if (body.packageUrl !== null && typeof body.packageUrl !== "string") return { status: 400, body: { error: "packageUrl is a text or null" } };
      next.packageUrl = body.packageUrl;
    }
    if (body.packageDir !== undefined) {
      if (body.packageDir !== null && typeof body.packageDir !== "string") return { status: 400, body: { error: "packageDir is a path or null" } };
      next.packageDir = body.packageDir;
    }
    if (body.files !== undefined) {
      // {"relative/path": {"text": "...", "mode": 493}} or {"base64": "..."}
      if (body.files === null) {
        next.files = null;
      } else if (typeof body.files === "object") {
        const files: PackageFile[] = [];
        for (const [p, f] of Object.entries(body.files as Record<string, { text?: string; base64?: string; mode?: number }>)) {
          const data = typeof f.text === "string" ? Buffer.from(f.text) : Buffer.from(f.base64 ?? "", "base64");
          files.push({ path: p, data, mode: typeof f.mode === "number" ? f.mode : 0o644 });
        }
        next.files = files;
      } else {
        return { status: 400, body: { error: "files is an object" } };
      }
    }
    this.state = next;
    try {
      this.packageBytes();
    } catch (e) {
      this.state = defaultState(this.startMode);
      return { status: 400, body: { error: (e as Error).message } };
    }
    return { status: 200, body: this.describe() };
  }

  reset(): void {
    this.state = defaultState(this.startMode);
    this.seen = [];
    this.built = null;
  }

  private describe() {
    const { mode, version, notes, packageDir, packageUrl } = this.state;
    return { mode, version, notes, packageDir, packageUrl, runningVersion: RUNNING_VERSION, publicKey: publicKeySetting };
  }
}
