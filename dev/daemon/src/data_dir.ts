// The folder the program and the daemon share, found by the program's own rule.
import * as os from "node:os";
import * as path from "node:path";

export function dataDir(env: NodeJS.ProcessEnv = process.env): string {
  const explicit = env.CORVANE_DATA_DIR?.trim();
  if (explicit) return explicit;
  const home = env.HOME ?? os.userInfo().homedir;
  if (home) return path.join(home, ".corvane");
  return ".corvane";
}
