// Minisign signatures of the kind the program verifies (libsodium, Ed25519): the file's
// BLAKE2b-512 digest signed ("ED", prehashed), then the signature and the trusted comment
// signed together ("global signature").

import * as crypto from "node:crypto";
import { keyId, seed } from "./testKey.js";

// PKCS#8 wrapping of a raw Ed25519 seed.
const PKCS8_ED25519 = Buffer.from("302e020100300506032b657004220420", "hex");

function privateKey(): crypto.KeyObject {
  return crypto.createPrivateKey({ key: Buffer.concat([PKCS8_ED25519, seed]), format: "der", type: "pkcs8" });
}

// The text of a minisign signature file for `data`, named `file` in its trusted comment.
export function signatureFile(data: Buffer, file: string, timestamp = Math.floor(Date.now() / 1000)): string {
  const key = privateKey();
  const digest = crypto.createHash("blake2b512").update(data).digest();
  const signature = crypto.sign(null, digest, key);
  const trusted = `timestamp:${timestamp}\tfile:${file}\tprehashed`;
  const global = crypto.sign(null, Buffer.concat([signature, Buffer.from(trusted, "utf8")]), key);
  return [
    "untrusted comment: signature from the dev-cloud test key",
    Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64"),
    `trusted comment: ${trusted}`,
    global.toString("base64"),
    "",
  ].join("\n");
}
