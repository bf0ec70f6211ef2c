import { fileURLToPath } from "node:url";

// Where the browser tests find the cloud stand-in, and the secret its tokens are signed with.
// The pages were built for this origin (the debug preset's cloud origin).
export const cloudOrigin = process.env.CORVANE_API_ORIGIN ?? "http://127.0.0.1:8791";
export const cloudSecret = "browser-tests-secret";

// The data directory of the stand-in daemon in the sign-in flows: the cloud tokens it issues land
// in its "dev-cloud-tokens.json", which the cloud stand-in reads on every check (as under scripts/run).
export const signInDaemonDir = fileURLToPath(new URL("../../../build/web-artifacts/signin-daemon", import.meta.url));
export const signInTokensFile = `${signInDaemonDir}/dev-cloud-tokens.json`;
