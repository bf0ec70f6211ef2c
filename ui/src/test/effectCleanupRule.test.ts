// The lint rule that keeps an effect from returning anything but a cleanup: run as the lint suite
// runs it (with the project's types) over small components in place of a real file.
import { ESLint } from "eslint";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const root = fileURLToPath(new URL("../..", import.meta.url));
// A file of the tree, so that the type service knows the project it belongs to.
const host = fileURLToPath(new URL("../screens/meetings/MeetingAskTab.tsx", import.meta.url));

// One linter for every case: the type service it starts is the slow part.
const eslint = new ESLint({ cwd: root });

async function findings(body: string): Promise<string[]> {
  const code = [
    'import { useEffect, useLayoutEffect, useRef } from "react";',
    "declare function subscribe(): () => void;",
    "declare function later(): Promise<void>;",
    "export function Probe({ on }: { on: boolean }) {",
    "  const end = useRef<HTMLDivElement>(null);",
    body,
    "  return null;",
    "}",
  ].join("\n");
  const [result] = await eslint.lintText(code, { filePath: host });
  return result!.messages.filter((m) => m.ruleId === "corvane/effect-cleanup").map((m) => m.message);
}

describe("an effect's callback", () => {
  it.each([
    ["a call typed void, as scrollIntoView is", "  useEffect(() => end.current?.scrollIntoView?.({ block: 'end' }), []);"],
    ["a Promise", "  useEffect(() => later(), []);"],
    ["a number from a block", "  useLayoutEffect(() => { if (on) return 1; }, [on]);"],
  ])("returning %s is refused", async (_, body) => {
    expect(await findings(body)).toHaveLength(1);
  }, 120_000);

  it.each([
    ["braces", "  useEffect(() => { end.current?.scrollIntoView?.({ block: 'end' }); }, []);"],
    ["a subscription's cleanup", "  useEffect(() => subscribe(), []);"],
    ["a cleanup or nothing", "  useEffect(() => (on ? subscribe() : undefined), [on]);"],
    ["a cleanup from a block", "  useEffect(() => { const stop = subscribe(); return () => stop(); }, []);"],
    ["void", "  useEffect(() => void later(), []);"],
  ])("returning %s passes", async (_, body) => {
    expect(await findings(body)).toEqual([]);
  }, 120_000);
});
