import { describe, expect, it } from "vitest";
import { blankValues, changedAttributes, orgFacts, speechLine } from "./brandIntel";

const full = { audience: "Founders", missions: "Helps", products: "Faster", competitors: "SaaS" };

describe("brand intel", () => {
  it.each([
    ["blank values, a site: looking at it", blankValues(), { title: "Example Co", site: "https://example.com" }, { key: "setup.brandIntel.looking", url: "https://example.com" }],
    ["one value missing, no site: looking at your site", { ...full, products: " " }, { title: "Example Co", site: "" }, { key: "setup.brandIntel.looking", url: null }],
    ["all four filled: what was found about the organization", full, { title: "Example Co", site: "" }, { key: "setup.brandIntel.found", name: "Example Co" }],
    ["all four filled, no title: about your company", full, { title: "", site: "https://example.com" }, { key: "setup.brandIntel.found", name: null }],
  ])("%s", (_name, values, org, want) => {
    expect(speechLine(values, org)).toEqual(want);
  });

  it("reads the title and the site of the last organization as the creation stored it", () => {
    expect(orgFacts({ name: "example-co", title: " Example Co ", onboardingDetails: { company_website: "https://example.com" } } as never)).toEqual({ title: "Example Co", site: "https://example.com" });
    expect(orgFacts({ name: "x", onboardingDetails: "nonsense" } as never)).toEqual({ title: "", site: "" });
    expect(orgFacts(null)).toEqual({ title: "", site: "" });
  });

  it.each([
    ["nothing changed", full, full, []],
    ["one changed", full, { ...full, audience: "Teams" }, [{ name: "audience", value: "Teams" }]],
    ["a value cleared counts", full, { ...full, competitors: "" }, [{ name: "competitors", value: "" }]],
    ["two changed, in display order", full, { ...full, products: "P", missions: "M" }, [{ name: "missions", value: "M" }, { name: "products", value: "P" }]],
  ])("saves only what differs: %s", (_name, opened, edited, want) => {
    expect(changedAttributes(opened, edited)).toEqual(want);
  });
});
