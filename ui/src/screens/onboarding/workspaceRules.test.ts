import { describe, expect, it } from "vitest";
import { domainError, siteOf, SITE_PREFIXES, submitDisabled, submitOutcome, type FormState, type SitePrefix } from "./workspaceRules";

describe("the domain field", () => {
  it.each<[string, SitePrefix, ReturnType<typeof domainError>]>([
    ["", "https://www.", null],
    ["example.com", "https://www.", null],
    ["HTTPS://example.com", "https://", "prefix"],
    ["http://example.com", "https://www.", "prefix"],
    ["Http://www.example.com", "http://", "prefix"],
    // "www." where the prefix has it already would make "https://www.www."
    ["www.example.com", "https://www.", "prefix"],
    ["WWW.example.com", "http://www.", "prefix"],
    ["www.example.com", "https://", null],
    ["www.example.com", "http://", null],
    ["localhost", "https://", "invalid"],
    ["-a.com", "https://", "invalid"],
    ["a-.com", "https://", "invalid"],
    ["example.c0m", "https://", "invalid"],
    ["example.c", "https://", "invalid"],
    [" example.com", "https://", "invalid"],
    ["exa mple.com", "https://", "invalid"],
    [`${"a".repeat(64)}.com`, "https://", "invalid"],
    ["sub.Example.CO", "https://", null],
  ])("%j under %s: %s", (domain, prefix, want) => {
    expect(domainError(domain, prefix)).toBe(want);
  });

  it("offers the four prefixes in order and lower-cases the domain into the site", () => {
    expect(SITE_PREFIXES).toEqual(["https://www.", "https://", "http://www.", "http://"]);
    expect(siteOf("https://www.", "Example.COM")).toBe("https://www.example.com");
    expect(siteOf("http://", "Sub.Example.io")).toBe("http://sub.example.io");
  });
});

describe("creating the workspace", () => {
  const ready: FormState = { name: "  Example Co ", domain: "Example.com", prefix: "https://www.", creating: false, checking: false, taken: false };
  it.each<[string, Partial<FormState>, boolean]>([
    ["ready", {}, false],
    ["a blank name", { name: "   " }, true],
    ["a blank domain", { domain: " " }, true],
    ["while the name is checked", { checking: true }, true],
    ["while it is created", { creating: true }, true],
    // A taken name is said under the field; the button stays, a press does nothing.
    ["a taken name", { taken: true }, false],
  ])("the button with %s: disabled %s", (_name, change, want) => {
    expect(submitDisabled({ ...ready, ...change })).toBe(want);
  });

  it.each<[string, Partial<FormState>, ReturnType<typeof submitOutcome>]>([
    ["creates with the trimmed name and the lower-cased site", {}, { kind: "create", name: "Example Co", site: "https://www.example.com" }],
    ["a blank name first, before anything else", { name: " ", domain: "", checking: true }, { kind: "error", field: "name", error: "nameRequired" }],
    ["nothing while the name is checked", { checking: true, domain: "" }, { kind: "wait" }],
    ["nothing for a taken name", { taken: true }, { kind: "wait" }],
    ["an empty domain", { domain: "" }, { kind: "error", field: "domain", error: "domainRequired" }],
    ["a scheme in the domain, without any request", { domain: "https://example.com" }, { kind: "error", field: "domain", error: "prefix" }],
    ["an invalid domain", { domain: "example" }, { kind: "error", field: "domain", error: "invalid" }],
    ["the plain scheme", { prefix: "http://" }, { kind: "create", name: "Example Co", site: "http://example.com" }],
  ])("%s", (_name, change, want) => {
    expect(submitOutcome({ ...ready, ...change })).toEqual(want);
  });
});
