// Silent reports of the socket's troubles. They name the problem and at most a message type:
// frames and tokens never leave the page, since "auth" and "auth:state" carry secrets.
import { captureError } from "../lib/reporting";
import { dispatch, readFrame, type FrameProblem, type HandlerTable, type Message } from "./protocol";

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

// One received frame: read, then handed to the window's table. A bad frame is reported by kind;
// a handler that throws is reported by the message type; neither reaches the page's rendering.
export function receive<C>(data: unknown, report: (problem: FrameProblem) => void, table: HandlerTable<C>, context: C): Message | undefined {
  const read = readFrame(data);
  if ("problem" in read) {
    report(read.problem);
    return undefined;
  }
  try {
    dispatch(table, read.message, context);
  } catch (error) {
    captureError(error, { source: "daemon-handler", type: read.message.type });
  }
  return read.message;
}
