import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { FORM_THEME } from "./feedbackForm";

// The custom properties a block of the token sheet sets.
function propertiesOf(css: string, selector: string): Set<string> {
  const start = css.indexOf(`${selector} {`);
  const body = css.slice(start, css.indexOf("\n}", start));
  return new Set([...body.matchAll(/^\s*(--[\w-]+)\s*:/gm)].map((m) => m[1]!));
}

describe("the feedback form's colours", () => {
  const css = readFileSync(new URL("../../components/tokens.css", import.meta.url), "utf8");
  const dark = propertiesOf(css, ":root");
  const light = propertiesOf(css, ":root.light");
  const used = Object.values(FORM_THEME).flatMap((v) => [...v.matchAll(/var\((--[\w-]+)\)/g)].map((m) => m[1]!));

  it("name tokens that exist, and each colour has its light value too", () => {
    expect(used.length).toBeGreaterThanOrEqual(6);
    for (const name of used) {
      expect(dark, name).toContain(name);
      if (name.startsWith("--color-")) expect(light, name).toContain(name);
    }
  });
});
