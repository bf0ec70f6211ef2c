// A gzip-compressed tar archive (ustar) of regular files and their folders: enough for the
// stand-in's update packages, which the program unpacks with libarchive.

import * as fs from "node:fs";
import * as path from "node:path";
import * as zlib from "node:zlib";

export interface PackageFile {
  path: string; // relative, "/"-separated
  data: Buffer;
  mode: number;
}

function octal(value: number, width: number): string {
  return value.toString(8).padStart(width - 1, "0") + "\0";
}

function header(name: string, size: number, mode: number, type: "0" | "5"): Buffer {
  if (Buffer.byteLength(name) > 100) throw new Error(`name too long for the package: ${name}`);
  const h = Buffer.alloc(512, 0);
  h.write(name, 0, "utf8");
  h.write(octal(mode, 8), 100, "ascii");
  h.write(octal(0, 8), 108, "ascii");
  h.write(octal(0, 8), 116, "ascii");
  h.write(octal(size, 12), 124, "ascii");
  h.write(octal(1700000000, 12), 136, "ascii");
  h.write("        ", 148, "ascii"); // the checksum counts itself as blanks
  h.write(type, 156, "ascii");
  h.write("ustar\0", 257, "ascii");
  h.write("00", 263, "ascii");
  let sum = 0;
  for (const b of h) sum += b;
  h.write(octal(sum, 7) + " ", 148, "ascii");
  return h;
}

export function tarGz(files: PackageFile[]): Buffer {
  const parts: Buffer[] = [];
  const folders = new Set<string>();
  for (const f of [...files].sort((a, b) => a.path.localeCompare(b.path))) {
    const segments = f.path.split("/");
    if (segments.some((s) => s === "" || s === "." || s === "..")) throw new Error(`bad package path ${f.path}`);
    for (let i = 1; i < segments.length; i++) {
      const folder = segments.slice(0, i).join("/") + "/";
      if (folders.has(folder)) continue;
      folders.add(folder);
      parts.push(header(folder, 0, 0o755, "5"));
    }
    parts.push(header(f.path, f.data.length, f.mode, "0"));
    parts.push(f.data);
    const pad = (512 - (f.data.length % 512)) % 512;
    if (pad > 0) parts.push(Buffer.alloc(pad, 0));
  }
  parts.push(Buffer.alloc(1024, 0));
  return zlib.gzipSync(Buffer.concat(parts));
}

// Every regular file under `dir`, with its mode.
export function filesOf(dir: string): PackageFile[] {
  const out: PackageFile[] = [];
  const walk = (rel: string) => {
    for (const entry of fs.readdirSync(path.join(dir, rel), { withFileTypes: true })) {
      const relPath = rel ? `${rel}/${entry.name}` : entry.name;
      const full = path.join(dir, relPath);
      if (entry.isDirectory()) walk(relPath);
      else if (entry.isFile()) out.push({ path: relPath, data: fs.readFileSync(full), mode: fs.statSync(full).mode & 0o777 });
    }
  };
  walk("");
  return out;
}
