// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { onlineManager } from "@tanstack/react-query";
import { Toaster } from "sonner";
import { describe, expect, it } from "vitest";
import { renderScreen } from "../test/renderScreen";
import { useOrganizations } from "./account";
import { platformClient } from "./clients";
import { useCloudMutation } from "./mutation";
import { createReachability, reachStep, REACHABLE, type Reach, type ReachEffect, type ReachEvent } from "./reachability";

describe("the cloud's reachability rule", () => {
  const away = (misses: number): Reach => ({ reachable: false, misses });
  const back = (misses: number): Reach => ({ reachable: true, misses });
  it.each<[string, Reach, ReachEvent, Reach, ReachEffect[]]>([
    ["an answer while reachable changes nothing", REACHABLE, "answer", REACHABLE, []],
    ["the first miss waits 1 s", REACHABLE, "no-answer", away(1), [{ type: "reachable", value: false }, { type: "wait", ms: 1000 }]],
    ["a miss during the wait adds nothing", away(1), "no-answer", away(1), []],
    ["the wait's end lets requests go again, keeping the count", away(1), "wait-over", back(1), [{ type: "reachable", value: true }]],
    ["a miss after a wait waits twice as long", back(1), "no-answer", away(2), [{ type: "reachable", value: false }, { type: "wait", ms: 2000 }]],
    ["the fourth miss waits 8 s", back(3), "no-answer", away(4), [{ type: "reachable", value: false }, { type: "wait", ms: 8000 }]],
    ["no wait is longer than 15 s", back(9), "no-answer", away(10), [{ type: "reachable", value: false }, { type: "wait", ms: 15_000 }]],
    ["an answer during the wait ends it", away(3), "answer", REACHABLE, [{ type: "stop-wait" }, { type: "reachable", value: true }]],
    ["an answer after a wait starts the count again", back(3), "answer", REACHABLE, [{ type: "stop-wait" }]],
    ["a late wait's end while reachable does nothing", back(2), "wait-over", back(2), []],
  ])("%s", (_name, state, event, next, effects) => {
    expect(reachStep(state, event)).toEqual({ state: next, effects });
  });

  it("runs one timer at a time and stops it on an answer", () => {
    const marks: boolean[] = [];
    const pending = new Map<number, () => void>();
    let id = 0;
    const reach = createReachability((v) => marks.push(v), { set: (f) => (pending.set(++id, f), id), clear: (t) => pending.delete(t as number) });
    reach.unanswered();
    reach.unanswered();
    expect(pending.size).toBe(1);
    const [first, fire] = [...pending.entries()][0]!;
    pending.delete(first);
    fire();
    reach.unanswered();
    reach.answered();
    expect(pending.size).toBe(0);
    expect(marks).toEqual([false, true, false, true]);
  });
});

function Page() {
  const orgs = useOrganizations();
  const save = useCloudMutation({ fn: () => platformClient.unwrap(platformClient.put({ url: "/v1/me", body: { name: "Ada" } })), source: "test", error: "common.saveFailed" });
  return (
    <>
      <Toaster />
      <p>{orgs.data ? `organizations: ${orgs.data.length}` : orgs.isError ? "failed" : "waiting"}</p>
      <button onClick={() => save.mutate()}>Save</button>
    </>
  );
}

describe("after a request that got no answer", () => {
  it("a save is still sent and fails in sight, and the reads come back by themselves once the cloud answers", async () => {
    let down = true;
    const rejectWhileDown = (body: unknown) => () => {
      if (down) throw new TypeError("Failed to fetch");
      return { body };
    };
    const page = renderScreen(<Page />, {
      cloud: { "GET /v1/organizations": rejectWhileDown([{ name: "acme" }]), "PUT /v1/me": rejectWhileDown({}) },
    });
    await waitFor(() => expect(page.requests.some((r) => r.path === "/v1/organizations")).toBe(true));
    await waitFor(() => expect(onlineManager.isOnline()).toBe(false));

    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await screen.findByText("Couldn't save your changes. Please try again.");
    expect(page.requests.filter((r) => r.method === "PUT")).toHaveLength(1);

    act(() => void (down = false));
    // No browser "online" event: the next try on its own finds the cloud answering.
    await screen.findByText("organizations: 1", undefined, { timeout: 30_000 });
    expect(onlineManager.isOnline()).toBe(true);
  }, 40_000);
});
