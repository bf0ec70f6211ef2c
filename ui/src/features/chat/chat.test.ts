import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppStore } from "../../stores/appStore";
import { fakeSockets } from "../../test/fakeSocket";
import type { AssistantInputs } from "../coaching/controller";
import { buildAnswer, failedAnswerText } from "./answer";
import { CHAT_UNAVAILABLE, createChatController } from "./controller";
import { STALL_MS, watchStream } from "./watchdog";

const inputs: AssistantInputs = { meetingId: "m-1", orgName: "ada org", projectName: "main", hasToken: true };

function setup(random = () => 0.5) {
  const store = createAppStore((cb) => cb());
  let token: string | null = "a/b+c=";
  const net = fakeSockets(() => Date.now());
  const errors: string[] = [];
  const labels: string[] = [];
  let n = 0;
  const chat = createChatController({
    store,
    origin: "ws://cloud.test",
    open: net.factory,
    token: () => token,
    diagnose: (label) => void labels.push(label),
    reportError: (m) => void errors.push(m),
    random,
    uuid: () => `session-${++n}`,
    now: () => 1234,
  });
  // The reconnect's socket, however long its wait (each one opens before its connect deadline).
  const nextSocket = async () => {
    const before = net.sockets.length;
    for (let waited = 0; waited < 60_000 && net.sockets.length === before; waited += 50) await vi.advanceTimersByTimeAsync(50);
    return net.sockets.length > before;
  };
  return { store, net, chat, errors, labels, nextSocket, setToken: (t: string | null) => (token = t), thread: () => store.getSnapshot().chatThread };
}

describe("the chat socket", () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }));
  afterEach(() => vi.useRealTimers());

  it("carries the encoded token in its query and sends a question typed before it opened once it opens", () => {
    const t = setup();
    t.chat.update(inputs);
    const s = t.net.last();
    expect(s.url).toBe("ws://cloud.test/v1/ada%20org/projects/main/chat?access-token=a%2Fb%2Bc%3D");
    expect(t.chat.ask("What did they decide?")).toBe(true);
    expect(s.sent).toEqual([]);
    s.accept();
    expect(s.sent).toEqual([
      { session_id: "session-1", message: "What did they decide?", active_skill: "meeting", additional_context: { meeting_id: "m-1" } },
    ]);
  });

  it("pings every 240 s with the time and closes when the pong does not come within 45 s", async () => {
    const t = setup();
    t.chat.update(inputs);
    const s = t.net.last();
    s.accept();
    await vi.advanceTimersByTimeAsync(240_000);
    expect(s.sent).toEqual([{ type: "ping", ts: 1234 }]);
    s.receive({ type: "pong" });
    await vi.advanceTimersByTimeAsync(240_000 + 44_999);
    expect(s.readyState).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.readyState).toBe(3);
  });

  it.each([
    // Refused upgrades: the first close starts the streak, so two reconnects are all it gets.
    ["three refused upgrades", (s: ReturnType<typeof setup>["net"]["sockets"][number]) => s.refuse(), 3],
    ["sockets that open and then drop", (s: ReturnType<typeof setup>["net"]["sockets"][number]) => (s.accept(), s.closeFromDaemon(1011)), 9],
  ])("gives up with \"Chat unavailable\" after its attempt limit: %s", async (_name, fail, sockets) => {
    const t = setup();
    t.chat.update(inputs);
    for (let i = 0; i < 20; i++) {
      fail(t.net.last());
      if (!(await t.nextSocket())) break;
    }
    expect(t.net.sockets).toHaveLength(sockets);
    expect(t.errors.filter((e) => e === CHAT_UNAVAILABLE)).toHaveLength(1);
    expect(t.chat.ask("still there?")).toBe(false);
  });

  it("waits the jittered, doubling delay and makes a new session id for every reconnect", async () => {
    const t = setup(() => 0);
    t.chat.update(inputs);
    const waits: number[] = [];
    for (let i = 0; i < 4; i++) {
      t.net.last().accept();
      t.net.last().closeFromDaemon(1011);
      const closedAt = Date.now();
      await t.nextSocket();
      waits.push(t.net.last().at - closedAt);
    }
    // Within the 50 ms steps the test advances by.
    expect(waits.map((w) => Math.ceil(w / 50) * 50)).toEqual([750, 1500, 3000, 6000]);
    t.net.last().accept();
    t.chat.ask("Next steps?");
    expect(t.net.last().sent[0]).toMatchObject({ session_id: "session-5" });
  });

  it("sends a question typed while it reconnects with the new connection's session id", async () => {
    const t = setup();
    t.chat.update(inputs);
    t.net.last().accept();
    t.net.last().closeFromDaemon(1011);
    t.chat.ask("Anything on pricing?");
    await t.nextSocket();
    t.net.last().accept();
    expect(t.net.last().sent).toEqual([expect.objectContaining({ session_id: "session-2", message: "Anything on pricing?" })]);
  });

  it("an answer resets the attempts, so a later drop gets all eight again", async () => {
    const t = setup();
    t.chat.update(inputs);
    for (let i = 0; i < 5; i++) {
      t.net.last().accept();
      t.net.last().closeFromDaemon(1011);
      await t.nextSocket();
    }
    t.net.last().accept();
    t.net.last().receive({ type: "answer", think: "ok" });
    for (let i = 0; i < 8; i++) {
      t.net.last().closeFromDaemon(1011);
      await t.nextSocket();
      t.net.last().accept();
    }
    expect(t.errors).not.toContain(CHAT_UNAVAILABLE);
    expect(t.net.sockets).toHaveLength(6 + 8);
  });

  it("stops for good without a token at the reconnect", async () => {
    const t = setup();
    t.chat.update(inputs);
    t.setToken(null);
    t.net.last().refuse();
    await vi.advanceTimersByTimeAsync(600_000);
    expect(t.net.sockets).toHaveLength(1);
    expect(t.errors).toEqual(["WebSocket connection failed", CHAT_UNAVAILABLE]);
  });

  it.each([
    ["an answer", { type: "answer", think: "They agreed on **Q3**.", quality_tier: "ship" }, "They agreed on **Q3**.", null],
    ["a plan", { type: "plan", plan: { confidence: 0.8, steps: [] } }, "", null],
    ["the end of a streamed plan", { type: "messageEnd", response_type: "plan", think: "Planned" }, "Planned", null],
    ["a stop with its text in message", { type: "stop", think: " ", message: "Stopped by user" }, null, "Stopped by user"],
    ["an error without text", { type: "error" }, null, "Something went wrong"],
    ["the end of a streamed error", { type: "messageEnd", response_type: "error", content: "Quota reached" }, null, "Quota reached"],
    ["a status frame", { type: "status", think: "working" }, null, null],
    ["a type it does not know", { type: "telemetry", think: "x" }, null, null],
  ])("turns %s into a thread message or an error toast", (_name, message, text, error) => {
    const t = setup();
    t.chat.update(inputs);
    t.net.last().accept();
    t.store.setState({ chatStreaming: true });
    t.net.last().receive(message);
    expect(t.thread().map((m) => m.text)).toEqual(text === null ? [] : [text]);
    expect(t.errors).toEqual(error === null ? [] : [error]);
    // An answer or an error ends the stream; anything else leaves it to the watchdog.
    expect(t.store.getSnapshot().chatStreaming).toBe(text === null && error === null);
    expect(t.labels.includes("status")).toBe(false);
  });

  it("drops a socket still connecting without reporting its close, and closes it once it opens", async () => {
    const t = setup();
    t.chat.update(inputs);
    const s = t.net.last();
    t.chat.update({ ...inputs, projectName: "other" });
    expect(t.net.sockets).toHaveLength(2);
    s.accept();
    await vi.advanceTimersByTimeAsync(0);
    expect(s.readyState).toBe(3);
    expect(t.labels.filter((l) => l === "socket-closed")).toEqual([]);
    expect(t.net.last().url).toContain("/projects/other/chat");
  });
});

describe("building an answer", () => {
  it.each([
    ["defaults for what is missing", { type: "answer" }, undefined, { type: "answer", think: "", action: "none" }],
    ["the message's members, unknown ones left out", { type: "questions", think: "t", questions: [], action: "open", extra: 1 }, undefined, { type: "questions", think: "t", questions: [], action: "open" }],
    ["the response type of a streamed end", { type: "messageEnd", response_type: "plan", plan: { confidence: 1 } }, "plan", { type: "plan", think: "", plan: { confidence: 1 }, action: "none" }],
    ["a non-text think as empty", { type: "answer", think: 42, content: "c" }, undefined, { type: "answer", think: "", content: "c", action: "none" }],
  ])("takes %s", (_name, message, type, want) => {
    expect(buildAnswer(message, type ?? message.type)).toEqual(want);
  });

  it.each([
    [{ think: "", message: "", content: "from content" }, "from content"],
    [{ think: "first", message: "second" }, "first"],
    [{ think: "   " }, "Something went wrong"],
  ])("takes the first error text that says something: %j", (message, want) => expect(failedAnswerText(message)).toBe(want));
});

describe("the stream watchdog", () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }));
  afterEach(() => vi.useRealTimers());

  it("ends a stream that has not grown for 30 s with what it had, and says so once", async () => {
    const store = createAppStore((cb) => cb());
    const said: string[] = [];
    const stop = watchStream(store, (m) => void said.push(m), () => 99);
    store.setState({ chatStreaming: true, chatStreamBuffer: "" });
    await vi.advanceTimersByTimeAsync(STALL_MS - 1000);
    store.appendChatToken("Partial");
    await vi.advanceTimersByTimeAsync(STALL_MS - 1);
    // A change that is not growth does not count.
    store.setState({ chatStreaming: true });
    expect(said).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(said).toEqual(["Something went wrong. Please try again."]);
    expect(store.getSnapshot()).toMatchObject({ chatStreaming: false, chatStreamBuffer: "", chatThread: [{ role: "quor", text: "Partial", timestamp: 99 }] });
    await vi.advanceTimersByTimeAsync(10 * STALL_MS);
    expect(said).toHaveLength(1);
    stop();
  });

  it("leaves a stream that ended in time alone", async () => {
    const store = createAppStore((cb) => cb());
    const said: string[] = [];
    watchStream(store, (m) => void said.push(m));
    store.setState({ chatStreaming: true });
    await vi.advanceTimersByTimeAsync(STALL_MS - 1);
    store.setState({ chatStreaming: false });
    await vi.advanceTimersByTimeAsync(STALL_MS * 2);
    expect(said).toEqual([]);
  });
});
