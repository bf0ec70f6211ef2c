// What the stand-in is told at start: where to listen, which tokens it accepts, where to record.
// Command-line options win over the environment.

import { UPDATE_MODES, type UpdateMode } from "./update/index.js";

export interface Settings {
  host: string;
  port: number;
  // HS256 secret: a JWT signed with it is accepted for the user its `email` (or `sub`) names.
  secret: string | null;
  // Fixed tokens and the user each stands for.
  tokens: Map<string, string>;
  // A JSON object {token: email}, read again on every check so another process can add to it.
  tokensFile: string | null;
  recordPath: string | null;
  // Where the files of batch uploads are written (each as "<id>-<file name>"); kept only as a
  // digest when absent.
  uploadDir: string | null;
  // An onboarded user met for the first time gets the sample workspace (account/sampleWorkspace.ts)
  // rather than one organization of one member; tests leave it off and seed their own.
  sampleWorkspace: boolean;
  // What the update manifest offers until a control call changes it (update/index.ts); "none"
  // unless told, so that a development session is offered nothing to install.
  updateMode: UpdateMode;
}

function parseTokenList(text: string, into: Map<string, string>): void {
  for (const entry of text.split(",")) {
    const at = entry.indexOf("=");
    if (at <= 0) continue;
    into.set(entry.slice(0, at).trim(), entry.slice(at + 1).trim());
  }
}

export function readSettings(argv: string[] = process.argv.slice(2), env: NodeJS.ProcessEnv = process.env): Settings {
  const s: Settings = {
    host: "127.0.0.1",
    port: Number(env.CORVANE_DEV_CLOUD_PORT ?? 8791),
    secret: env.CORVANE_DEV_CLOUD_SECRET || null,
    tokens: new Map(),
    tokensFile: env.CORVANE_DEV_CLOUD_TOKENS_FILE || null,
    recordPath: env.CORVANE_DEV_CLOUD_RECORD || null,
    uploadDir: env.CORVANE_DEV_CLOUD_UPLOAD_DIR || null,
    sampleWorkspace: env.CORVANE_DEV_CLOUD_SAMPLE_WORKSPACE === "1",
    updateMode: "none",
  };
  if (env.CORVANE_DEV_CLOUD_TOKENS) parseTokenList(env.CORVANE_DEV_CLOUD_TOKENS, s.tokens);
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    const value = () => {
      const v = argv[++i];
      if (v === undefined) throw new Error(`${flag} needs a value`);
      return v;
    };
    switch (flag) {
      case "--port":
        s.port = Number(value());
        break;
      case "--secret":
        s.secret = value();
        break;
      case "--token":
        parseTokenList(value(), s.tokens);
        break;
      case "--tokens-file":
        s.tokensFile = value();
        break;
      case "--record":
        s.recordPath = value();
        break;
      case "--upload-dir":
        s.uploadDir = value();
        break;
      case "--sample-workspace":
        s.sampleWorkspace = true;
        break;
      case "--update-mode": {
        const mode = value();
        if (!UPDATE_MODES.includes(mode as UpdateMode)) throw new Error(`--update-mode is one of ${UPDATE_MODES.join(", ")}`);
        s.updateMode = mode as UpdateMode;
        break;
      }
      default:
        throw new Error(`unknown option ${flag}`);
    }
  }
  if (!Number.isInteger(s.port) || s.port < 0 || s.port > 65535) throw new Error(`bad port ${s.port}`);
  return s;
}
