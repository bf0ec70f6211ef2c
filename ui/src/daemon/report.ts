// Silent reports of the socket's troubles. They name the problem and at most a message type:
// frames and tokens never leave the page, since "auth" and "auth:state" carry secrets.
import { captureError } from "../lib/reporting";
import type { FrameProblem } from "./protocol";

// One report per kind of bad frame for the life of a client, so a daemon that keeps sending
// garbage cannot flood the crash reporter.
export function frameReporter(text: string): (problem: FrameProblem) => void {
  const seen = new Set<FrameProblem>();
  return (problem) => {
    if (seen.has(problem)) return;
    seen.add(problem);
    captureError(new Error(text), { source: "daemon-socket", problem }, { message: text });
  };
}
