// @vitest-environment jsdom
// The meeting's Ask tab with the chat socket played by the test: what an answer the parser cannot
// take, a change of meeting and a browser whose scrollIntoView returns a Promise do to it.
import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useNavigate } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { configureFormatters } from "../../lib/format";
import { FakeSocket, stubPageWebSockets } from "../../test/fakeSocket";
import { BASE, ownerCloud, renderMeetingDetail } from "./detailFixture";

const meeting = (id: string) => ({ meeting: { id, title: `Meeting ${id}`, status: "completed", startTime: 1_700_000_000_000 } });
const cloud = ownerCloud({
  [`GET ${BASE}/meetings/m1`]: { body: meeting("m1") },
  [`GET ${BASE}/meetings/m2`]: { body: meeting("m2") },
});

function GoTo({ to }: { to: string }) {
  const navigate = useNavigate();
  return (
    <button type="button" onClick={() => navigate(to)}>
      go {to}
    </button>
  );
}

// The page's WebSocket, played by the test.
let sockets: FakeSocket[];
const net = { last: () => sockets[sockets.length - 1]! };
beforeEach(() => {
  configureFormatters(() => ({ locale: "en-US", dateFormat: "MM/DD/YYYY", timeFormat: "12h", numberFormat: "1,234.56", currency: "USD", currencyPosition: "before" }));
  sockets = stubPageWebSockets();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function openAsk() {
  const user = userEvent.setup();
  const view = renderMeetingDetail(cloud, { beside: <GoTo to="/meetings/m2" /> });
  await screen.findByText("Meeting m1");
  await user.click(screen.getByRole("tab", { name: "Ask" }));
  await screen.findByText("Ask anything about this meeting");
  act(() => net.last().accept());
  const ask = async (text: string) => {
    await user.type(screen.getByRole("textbox", { name: "Question" }), `${text}{Enter}`);
  };
  return { view, user, ask };
}

describe("the meeting's Ask tab", () => {
  it("shows an answer nested 3,000 deep as plain text, and another meeting's tab starts empty", async () => {
    const { view, user, ask } = await openAsk();
    await ask("Summarise");
    const hostile = ">".repeat(3000) + " x";
    act(() => net.last().receive({ type: "answer", think: hostile }));
    expect(document.querySelector('[data-markdown="plain"]')?.textContent).toBe(hostile);

    // When the new chat clears the thread, what the page shows at that moment: the new meeting's
    // tab must not be drawing the last meeting's answer.
    const atClear: boolean[] = [];
    const stop = view.store.subscribe(() => {
      if (view.store.getSnapshot().meetingChatThread.length === 0 && screen.queryByText("Meeting m2")) {
        atClear.push(document.body.textContent?.includes(hostile) ?? false);
      }
    });
    await user.click(screen.getByRole("button", { name: "go /meetings/m2" }));
    await screen.findByText("Meeting m2");
    await screen.findByText("Ask anything about this meeting");
    stop();
    expect(atClear.length).toBeGreaterThan(0);
    expect(atClear).not.toContain(true);
    // The other meeting's thread is never drawn here, not even before the new chat clears it.
    expect(screen.getByText("Ask anything about this meeting")).toBeTruthy();
    expect(document.querySelector('[data-markdown="plain"]')).toBeNull();
    expect(document.querySelector("[data-error-boundary], .error-panel")).toBeNull();
  });

  it("stops thinking when the socket drops before the answer, and takes the next question on the new connection", async () => {
    const { ask } = await openAsk();
    await ask("What was decided?");
    expect(screen.getByText("Thinking…")).toBeTruthy();
    act(() => net.last().closeFromDaemon(1011));
    await screen.findByText("Something went wrong. Please try again.");
    expect(screen.queryByText("Thinking…")).toBeNull();
    const dropped = net.last();
    await vi.waitFor(() => expect(net.last()).not.toBe(dropped), { timeout: 5000 });
    act(() => net.last().accept());
    await ask("And next?");
    await vi.waitFor(() => expect(net.last().sent.some((m) => m.message === "And next?")).toBe(true));
  });

  it("keeps the thread when the browser's scrollIntoView returns a Promise", async () => {
    vi.spyOn(Element.prototype, "scrollIntoView").mockImplementation(() => Promise.resolve() as never);
    const { ask } = await openAsk();
    await ask("What was decided?");
    act(() => net.last().receive({ type: "answer", think: "The **budget** stands." }));
    expect(screen.getByText("budget").tagName).toBe("STRONG");
    await ask("And next?");
    act(() => net.last().receive({ type: "answer", think: "A follow-up call." }));
    expect(screen.getByText("A follow-up call.")).toBeTruthy();
    expect(screen.getByText("What was decided?")).toBeTruthy();
  });
});
