import { describe, expect, it, vi } from "vitest";
import type { Member } from "../../../api/workspace";
import { CEREMONY_CANCELLED, completionBody, creationOptions, fromBase64Url, MALFORMED_START, parseStart, passkeysSupported, registerPasskey, toBase64Url } from "./credential";
import { closedDeletion, deletionStep, type DeletionEvent, type DeletionState } from "./deletionFlow";
import { decideOrganization, ownedOrganizations, type OwnedOrg } from "./ownership";
import { codeDigits, deviceOf, enteredInBox, lastUsedDate, orderSessions } from "./rows";

const start = { challenge: "AAECAwQ", rpId: "localhost", rpName: "Corvane", userId: "dXNlci0x", userName: "ada@example.com" };

describe("passkey registration", () => {
  it("asks for ES256 then RS256 public keys, a minute, no attestation, from the decoded challenge and user id", () => {
    const o = creationOptions(start);
    expect(o.pubKeyCredParams).toEqual([
      { type: "public-key", alg: -7 },
      { type: "public-key", alg: -257 },
    ]);
    expect(o.timeout).toBe(60_000);
    expect(o.attestation).toBe("none");
    expect(o.rp).toEqual({ id: "localhost", name: "Corvane" });
    expect([...new Uint8Array(o.challenge as ArrayBuffer)]).toEqual([0, 1, 2, 3, 4]);
    expect(new TextDecoder().decode(o.user.id as ArrayBuffer)).toBe("user-1");
    expect(o.user).toMatchObject({ name: "ada@example.com", displayName: "ada@example.com" });
  });

  it.each([
    ["no answer", null],
    ["a member missing", { ...start, rpName: undefined }],
    ["a member not text", { ...start, userId: 7 }],
  ])("refuses a start answer with %s", (_name, answer) => expect(() => parseStart(answer)).toThrow(MALFORMED_START));

  it.each([
    [[], ""],
    [[0xfb, 0xff], "-_8"],
    [[1, 2, 3], "AQID"],
    [[255, 254, 253, 252], "__79_A"],
  ])("writes %j as unpadded base64url %s and reads it back", (bytes, text) => {
    expect(toBase64Url(new Uint8Array(bytes))).toBe(text);
    expect([...fromBase64Url(text)]).toEqual(bytes);
  });

  it("completes with the credential's byte strings as base64url", () => {
    const credential = { id: "cred-1", rawId: new Uint8Array([1, 2, 3]).buffer, response: { attestationObject: new Uint8Array([0xfb]).buffer, clientDataJSON: new TextEncoder().encode("{}").buffer } };
    expect(completionBody(credential)).toEqual({ id: "cred-1", rawId: "AQID", type: "public-key", response: { attestationObject: "-w", clientDataJSON: "e30" } });
  });

  it("fails as cancelled when no credential comes back, and completes nothing", async () => {
    const complete = vi.fn();
    await expect(registerPasskey("Laptop", { start: async () => start, create: async () => null, complete })).rejects.toThrow(CEREMONY_CANCELLED);
    expect(complete).not.toHaveBeenCalled();
  });

  it.each([
    ["a page with both", { PublicKeyCredential: function () {}, navigator: { credentials: { create: (): null => null } } }, true],
    ["no PublicKeyCredential (the program's web view)", { navigator: { credentials: { create: (): null => null } } }, false],
    ["no credential creation", { PublicKeyCredential: function () {}, navigator: {} }, false],
  ])("offers passkeys on %s", (_name, w, want) => expect(passkeysSupported(w)).toBe(want));
});

describe("what the lists show", () => {
  it.each([
    [{ device: "ios" }, "ios"],
    [{ device: "security-key" }, "security-key"],
    [{ device: "toaster" }, "other"],
    [{}, "other"],
  ])("a passkey of %j is labelled as %s", (p, want) => expect(deviceOf(p)).toBe(want));

  it.each([[undefined], [null], ["yesterday"], [""]])("a passkey last used %j was never used", (v) => expect(lastUsedDate({ lastUsedAt: v as string })).toBeNull());

  it("puts the current session first and keeps the others' order", () => {
    const list = [{ id: 1 }, { id: 2 }, { id: 3, current: true }, { id: 4 }];
    expect(orderSessions(list).map((s) => s.id)).toEqual([3, 1, 2, 4]);
  });

  it.each([
    ["123456", "123456"],
    [" 12 34 56 ", "123456"],
    ["12a3-45", "12345"],
    ["12345678", "123456"],
  ])("a code typed as %j reads %s", (typed, want) => expect(codeDigits(typed)).toBe(want));

  it.each([
    ["7", "", "7"],
    ["47", "4", "7"],
    ["74", "4", "7"],
    ["44", "4", "4"],
    // A whole code over a box that held one of its digits keeps every digit of it.
    ["256706", "0", "256706"],
    ["012345", "0", "012345"],
    ["", "3", ""],
  ])("%j in a box that held %j brings in %j", (value, old, want) => expect(enteredInBox(value, old)).toBe(want));
});

const member = (personId: string, orgRole: string): Member => ({ personId, name: personId, emailId: `${personId}@example.com`, pictureUrl: null, isOnBoarded: true, orgRole });
const me = { personId: "p-me", emailId: "me@example.com" };

describe("ownership before deleting the account", () => {
  it("takes the owned organizations with an id, titled by title, else name, else id", () => {
    expect(
      ownedOrganizations([
        { orgId: 1, orgName: "acme", orgTitle: "Acme Inc", roleId: "preset:org:owner" },
        { orgId: 2, orgName: "beta", roleId: "owner" },
        { orgId: 3, roleId: "preset:org:owner" },
        { orgName: "noid", roleId: "preset:org:owner" },
        { orgId: 5, orgName: "member-only", roleId: "preset:org:member" },
      ]),
    ).toEqual([
      { orgId: "1", orgName: "acme", orgTitle: "Acme Inc" },
      { orgId: "2", orgName: "beta", orgTitle: "beta" },
      { orgId: "3", orgName: "", orgTitle: "3" },
    ]);
    expect(ownedOrganizations(undefined)).toEqual([]);
  });

  it("names an owned organization its entry leaves unnamed from the user's organizations, by id", () => {
    const entries = [{ orgId: 3, roleId: "preset:org:owner" }, { orgId: 4, roleId: "preset:org:owner" }];
    expect(ownedOrganizations(entries, [{ id: "3", name: "gamma", title: "Gamma" }])).toEqual([
      { orgId: "3", orgName: "gamma", orgTitle: "Gamma" },
      { orgId: "4", orgName: "", orgTitle: "4" },
    ]);
  });

  it.each([
    ["another owner: nothing to do", [member("p-me", "preset:org:owner"), member("p2", "preset:org:owner"), member("p3", "member")], { kind: "skip" }],
    ["the user alone: deleted with the account", [member("p-me", "preset:org:owner")], { kind: "delete" }],
    ["nobody listed: deleted with the account", [], { kind: "delete" }],
    ["other members: one of them takes over", [member("p-me", "preset:org:owner"), member("p2", "admin"), member("p3", "member")], { kind: "choose", candidates: [member("p2", "admin"), member("p3", "member")] }],
  ])("%s", (_name, members, want) => expect(decideOrganization(members, me)).toEqual(want));
});

describe("the account deletion's steps", () => {
  const acme: OwnedOrg = { orgId: "1", orgName: "acme", orgTitle: "Acme" };
  const solo: OwnedOrg = { orgId: "2", orgName: "solo", orgTitle: "Solo" };
  const profile = { personId: "p-me", emailId: "me@example.com" };
  const examined = (owned: OwnedOrg[], opening = 1): DeletionEvent => ({ type: "examined", opening, me: profile, owned });
  const after = (events: DeletionEvent[], from: DeletionState = closedDeletion) => events.reduce(deletionStep, from);
  const transferAcme = { kind: "transfer" as const, targetPersonId: "p2", ...acme };

  it.each<[string, DeletionEvent[], Partial<DeletionState>]>([
    ["opening examines ownership afresh", [{ type: "open" }], { open: true, step: "confirm", examining: true, opening: 1 }],
    ["owning nothing goes straight to confirming", [{ type: "open" }, examined([])], { step: "confirm", examining: false, queue: [] }],
    ["owned organizations are decided one by one", [{ type: "open" }, examined([acme, solo])], { step: "ownership", queue: [acme, solo] }],
    ["an examination that answers after the dialog closed is dropped", [{ type: "open" }, { type: "close" }, examined([acme])], { open: false, queue: [], step: "confirm" }],
    ["a failed examination closes the dialog", [{ type: "open" }, { type: "examineFailed", opening: 1 }], { open: false, examining: false }],
    ["another owner: the head leaves with nothing planned", [{ type: "open" }, examined([acme, solo]), { type: "decided", orgId: "1", kind: "skip" }], { queue: [solo], plan: [], step: "ownership" }],
    [
      "the user alone: planned for deletion, then confirming",
      [{ type: "open" }, examined([solo]), { type: "decided", orgId: "2", kind: "delete" }],
      { queue: [], plan: [{ kind: "delete", ...solo }], step: "confirm" },
    ],
    ["a decision for an organization no longer at the head changes nothing", [{ type: "open" }, examined([acme, solo]), { type: "decided", orgId: "2", kind: "delete" }], { queue: [acme, solo], plan: [] }],
    ["continuing needs a new owner picked", [{ type: "open" }, examined([acme]), { type: "transfer" }], { queue: [acme], plan: [] }],
    [
      "a picked owner is planned and the pick cleared for the next",
      [{ type: "open" }, examined([acme, solo]), { type: "pick", personId: "p2" }, { type: "transfer" }],
      { queue: [solo], plan: [transferAcme], target: null, step: "ownership" },
    ],
    ["the code asked for: the re-authentication step with an empty code", [{ type: "open" }, examined([]), { type: "type", code: "12" }, { type: "requestStarted" }, { type: "codeSent" }], { step: "reauth", code: "", requesting: false }],
    ["closing is refused while a request runs", [{ type: "open" }, examined([]), { type: "requestStarted" }, { type: "close" }], { open: true, requesting: true }],
    ["closing resets the step, code and error", [{ type: "open" }, examined([]), { type: "codeSent" }, { type: "type", code: "123456" }, { type: "close" }], { open: false, step: "confirm", code: "" }],
    [
      "a failure keeps what was done out of the next try",
      [{ type: "open" }, examined([acme, solo]), { type: "pick", personId: "p2" }, { type: "transfer" }, { type: "decided", orgId: "2", kind: "delete" }, { type: "codeSent" }, { type: "requestStarted" }, { type: "verifyFailed", error: "Organization is busy", done: [] }],
      { error: "Organization is busy", plan: [transferAcme, { kind: "delete", ...solo }], requesting: false, step: "reauth" },
    ],
    ["the account deleted closes the flow", [{ type: "open" }, examined([]), { type: "codeSent" }, { type: "requestStarted" }, { type: "deleted" }], { open: false, requesting: false }],
  ])("%s", (_name, events, want) => {
    expect(after(events)).toMatchObject(want);
  });

  it("drops from the plan exactly what a failed try had done", () => {
    const planned = after([{ type: "open" }, examined([acme, solo]), { type: "pick", personId: "p2" }, { type: "transfer" }, { type: "decided", orgId: "2", kind: "delete" }]);
    expect(deletionStep(planned, { type: "verifyFailed", error: "x", done: [planned.plan[0]!] }).plan).toEqual([{ kind: "delete", ...solo }]);
  });
});
