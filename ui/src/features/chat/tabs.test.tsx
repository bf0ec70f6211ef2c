// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createApiTokenHolder } from "../../api/token";
import { createMockShellHost, createShell, setShell, type MockShellHost } from "../../shell";
import { createAppStore } from "../../stores/appStore";
import { fakeSockets } from "../../test/fakeSocket";
import { renderScreen } from "../../test/renderScreen";
import { createHudAssistant, HudAssistantContext, type HudAssistant } from "../coaching/assistant";
import { CoachTab } from "../coaching/CoachTab";
import { AskTab } from "./AskTab";
import { Markdown } from "./Markdown";

let host: MockShellHost;
let opened: string[];
beforeEach(() => {
  host = createMockShellHost();
  opened = [];
  host.handle("plugin:opener|open_url", (args) => void opened.push(String(args.url)));
  setShell(createShell(host.window("hud")));
});
afterEach(() => setShell(undefined));

function mount(ui: React.ReactNode) {
  const store = createAppStore((cb) => cb());
  const tokens = createApiTokenHolder();
  tokens.setApiToken("tok");
  const net = fakeSockets();
  const emitted: { event: string; payload: unknown }[] = [];
  const assistant: HudAssistant = createHudAssistant({
    store,
    tokens,
    origin: "ws://cloud.test",
    open: net.factory,
    emit: async (event, payload) => void emitted.push({ event, payload }),
    uuid: () => "s-1",
  });
  renderScreen(<HudAssistantContext.Provider value={assistant}>{ui}</HudAssistantContext.Provider>, { window: "hud", host, daemon: false });
  return { store, net, assistant, emitted };
}

describe("markdown answers", () => {
  it.each([
    ["a javascript: link", "[click me](javascript:window.__pwned=1)", "click me"],
    ["a javascript: link in another case and with spaces", "[click me]( JaVaScRiPt:window.__pwned=1 )", "click me"],
    ["a data: link", "[click me](data:text/html,<script>window.__pwned=1</script>)", "click me"],
    ["a file link", "[click me](file:///etc/passwd)", "click me"],
    ["an autolink to script", "<javascript:window.__pwned=1>", "javascript:window.__pwned=1"],
    ["raw HTML with a handler", 'Hi <img src="x" onerror="window.__pwned=1"> there', "Hi there"],
    ["a raw link", '<a href="javascript:window.__pwned=1">click me</a>', "click me"],
    ["a markdown image", "![logo](https://example.com/a.png)", ""],
    ["a raw script", "<script>window.__pwned=1</script>", ""],
  ])("keeps %s inert", (_name, text, shown) => {
    const { container } = render(<Markdown text={text} />);
    expect(container.querySelectorAll("img, script, iframe, [onerror], [onclick]")).toHaveLength(0);
    for (const a of container.querySelectorAll("a")) expect(a.getAttribute("href")).toMatch(/^https?:/);
    expect(container.textContent?.replace(/\s+/g, " ").trim()).toBe(shown.trim() ? shown : "");
    for (const el of container.querySelectorAll("a, span")) fireEvent.click(el);
    expect(opened).toEqual([]);
    expect((window as { __pwned?: unknown }).__pwned).toBeUndefined();
  });

  it("opens a web link through the checked opener instead of navigating", async () => {
    render(<Markdown text={"See [the notes](https://example.com/notes?id=1) and **this**."} />);
    const link = screen.getByRole("link", { name: "the notes" });
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    await act(async () => void link.dispatchEvent(click));
    expect(click.defaultPrevented).toBe(true);
    expect(opened).toEqual(["https://example.com/notes?id=1"]);
    expect(screen.getByText("this").tagName).toBe("STRONG");
  });
});

describe("the ask tab", () => {
  it("sends a question with Enter, streams, and shows a questions answer's first question and its options", async () => {
    const t = mount(<AskTab />);
    act(() => t.assistant.chat.update({ meetingId: "m-1", orgName: "o", projectName: "p", hasToken: true }));
    fireEvent.click(screen.getByRole("button", { name: "Action Items" }));
    const input = screen.getByRole("textbox", { name: "Ask about this meeting..." });
    expect(input).toHaveProperty("value", "Action Items");
    expect(document.activeElement).toBe(input);
    fireEvent.keyDown(input, { key: "Enter", shiftKey: true });
    expect(screen.queryByText("You")).toBeNull();
    fireEvent.keyDown(input, { key: "Enter" });
    expect(input).toHaveProperty("value", "");
    expect(screen.getByRole("status", { name: "Quor is answering" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Send" })).toHaveProperty("disabled", true);

    act(() => t.net.last().accept());
    expect(t.net.last().sent).toEqual([{ session_id: "s-1", message: "Action Items", active_skill: "meeting", additional_context: { meeting_id: "m-1" } }]);
    act(() =>
      t.net.last().receive({
        type: "questions",
        think: "",
        quality_tier: "warning",
        questions: [{ question: "Which account?", options: [{ label: "Acme", description: "the renewal" }, { label: "Globex" }] }],
        chains: [{ prompt: "  " }, { prompt: "Draft the follow-up" }],
      }),
    );
    expect(screen.getByText("Which account?")).toBeTruthy();
    expect(screen.getByText("Warning")).toBeTruthy();
    expect(screen.getByText("Select an option")).toBeTruthy();
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(
      expect.arrayContaining(["Acme — the renewal", "Globex", "Draft the follow-up"]),
    );
    fireEvent.click(screen.getByRole("button", { name: "Globex" }));
    expect(t.net.last().sent.at(-1)).toMatchObject({ message: "Globex" });
    // While that one streams, offers do not ask again.
    fireEvent.click(screen.getByRole("button", { name: "Draft the follow-up" }));
    expect(t.net.last().sent).toHaveLength(2);
  });

  it("does not show a question as asked when it could not be sent: no meeting named yet, so no socket", () => {
    const t = mount(<AskTab />);
    const input = screen.getByRole("textbox", { name: "Ask about this meeting..." });
    fireEvent.change(input, { target: { value: "What did they decide?" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(t.net.sockets).toHaveLength(0);
    expect(screen.queryByRole("status", { name: "Quor is answering" })).toBeNull();
    expect(screen.queryByText("You")).toBeNull();
    expect(t.store.getSnapshot().chatStreaming).toBe(false);
    expect(t.store.getSnapshot().chatThread).toEqual([]);
    // The question stays in the box, to be sent once the meeting is there.
    expect(input).toHaveProperty("value", "What did they decide?");
  });

  it("draws a plan with its rounded confidence, numbered steps and suggestions", () => {
    const t = mount(<AskTab />);
    act(() =>
      t.store.setState({
        chatThread: [
          {
            role: "quor",
            text: "Here is the plan",
            timestamp: 1,
            answer: { type: "plan", think: "Here is the plan", action: "none", plan: { confidence: 0.876, steps: [{ id: 1, skill: "crm", description: "Look up the deal" }], suggestions: [{ text: "Ask for a date" }] }, tools: [{ id: "t1", prompt: "Open deal" }] },
          },
        ],
      }),
    );
    expect(screen.getByText("Plan")).toBeTruthy();
    expect(screen.getByText("Confidence: 88%")).toBeTruthy();
    expect(screen.getByText("Look up the deal")).toBeTruthy();
    expect(screen.getByText("Ask for a date")).toBeTruthy();
    expect(screen.getByRole("button", { name: "t1 Open deal" })).toBeTruthy();
  });
});

describe("answers the parser cannot take", () => {
  it.each([
    ["block quotes 3,000 deep", ">".repeat(3000) + " x"],
    ["emphasis 10,000 deep", "*".repeat(10_000) + "x" + "*".repeat(10_000)],
    ["a list 3,000 deep", Array.from({ length: 3000 }, (_, i) => `${"  ".repeat(i)}- item`).join("\n")],
    ["an answer of 100,000 characters", "word ".repeat(20_000)],
  ])("%s show as plain text, and the tab goes on", (_name, think) => {
    const t = mount(<AskTab />);
    act(() => t.assistant.chat.update({ meetingId: "m-1", orgName: "o", projectName: "p", hasToken: true }));
    const input = screen.getByRole("textbox", { name: "Ask about this meeting..." });
    fireEvent.change(input, { target: { value: "Summarise" } });
    fireEvent.keyDown(input, { key: "Enter" });
    act(() => t.net.last().accept());
    act(() => t.net.last().receive({ type: "answer", think }));
    const plain = document.querySelector('[data-markdown="plain"]');
    expect(plain?.textContent).toBe(think);
    expect(document.querySelector("blockquote, em, li")).toBeNull();
    fireEvent.change(input, { target: { value: "And the risks?" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(t.net.last().sent.at(-1)).toMatchObject({ message: "And the risks?" });
  });

  it("keeps markdown for an ordinary answer with a few levels", () => {
    render(<Markdown text={"> quoted\n>> twice\n\n- a\n  - b\n\n**bold** and *em*"} />);
    expect(document.querySelectorAll("blockquote")).toHaveLength(2);
    expect(document.querySelectorAll("li")).toHaveLength(2);
    expect(screen.getByText("bold").tagName).toBe("STRONG");
  });

  it("a message that fails to draw shows its text, and the rest of the thread stays", () => {
    const t = mount(<AskTab />);
    const broken = {
      type: "plan",
      think: "",
      action: "none",
      get plan(): unknown {
        throw new TypeError("not a plan");
      },
    };
    act(() =>
      t.store.setState({
        chatThread: [
          { role: "rep", text: "First question", timestamp: 1 },
          { role: "quor", text: "An answer that breaks", timestamp: 2, answer: broken },
          { role: "quor", text: "A later answer", timestamp: 3 },
        ],
      }),
    );
    expect(screen.getByText("First question")).toBeTruthy();
    expect(screen.getByText("A later answer")).toBeTruthy();
    expect(document.querySelector("[data-message-failed]")?.textContent).toBe("An answer that breaks");
    expect(screen.getByRole("textbox", { name: "Ask about this meeting..." })).toBeTruthy();
  });
});

describe("the coach tab", () => {
  it("shows connecting, then the items with the sentiment, and on error a Retry that connects at once", () => {
    const t = mount(<CoachTab />);
    act(() => t.assistant.coaching.update({ meetingId: "m-1", orgName: "o", projectName: "p", hasToken: true }));
    expect(screen.getByText("Connecting to coaching...")).toBeTruthy();
    act(() => {
      t.net.last().accept();
      t.net.last().receive({ type: "ready" });
    });
    expect(screen.getByText("Coaching insights will appear here as the conversation progresses.")).toBeTruthy();
    act(() => {
      t.net.last().receive({ type: "sentiment", value: "negative", score: 0.314, trigger: "Pricing pushback" });
      t.net.last().receive({ type: "coaching_data", coaching_type: "action", coaching_text: "Offer a pilot" });
      t.net.last().receive({ type: "coaching_data", coaching_type: "insight", coaching_text: "They sound rushed" });
    });
    expect(screen.getByRole("status").textContent).toBe("NegativePricing pushback31%");
    const items = [...document.querySelectorAll(".coach-item")].map((li) => [li.getAttribute("data-highlight"), li.textContent]);
    expect(items).toEqual([
      ["action", "ACTIONOffer a pilot"],
      [null, "INSIGHTThey sound rushed"],
    ]);
    act(() => t.net.last().closeFromDaemon(1011));
    expect(screen.getByRole("alert").textContent).toContain("Coaching unavailable");
    const before = t.net.sockets.length;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(t.net.sockets).toHaveLength(before + 1);
    expect(screen.getByText("Connecting to coaching...")).toBeTruthy();
  });
});
