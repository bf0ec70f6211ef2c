// Every reader at the cloud's edge fed the shapes a broken or hostile cloud sends: markup, nulls,
// wrong types, swapped containers, a top-level null, an empty list, texts, what is left of an
// answer that was no JSON, and nesting far deeper than any record. None throws, none hands on a
// member of the wrong type, and what it gives a screen has the types its interface says.
import { beforeAll, describe, expect, it } from "vitest";
import { configureFormatters } from "../lib/format";
import { nested } from "../test/nested";
import { accountFromOverview, accountFromRow, contactFromRow } from "./accountRecords";
import { cloudList, cloudRecords, cloudTotal } from "./cloudList";
import { listUnder, textOf } from "./crmValues";
import { dealFromRecord, pipelineOf } from "./dealRecords";
import { readMe, readNamedRef, UnreadableProfile } from "./profileRecord";
import { taskFromDetail, taskFromRow } from "./taskRecords";

beforeAll(() => configureFormatters(() => ({ locale: "en-US" })));

const DEEP = 20_000;
const markup = '<img src=x onerror="window.__pwned=1"><script>window.__pwned=1</script>';
// Whole answers.
const answers: [string, unknown][] = [
  ["null", null],
  ["an empty list", []],
  ["an empty record", {}],
  ["a text", "not a record"],
  ["a page of markup where JSON was due", "<!doctype html><html><body>Bad gateway</body></html>"],
  ["a number", 42],
  ["a list of nulls and texts", [null, "x", 3, [], {}]],
  ["a record nested deep", nested(DEEP, (v) => ({ value: v }))],
  ["a list nested deep", nested(DEEP, (v) => [v])],
  ["_embedded holding a record", { _embedded: { items: { id: 1 } } }],
  ["_embedded as a list", { _embedded: [{ id: 1 }] }],
];
// Members of a record, each in every wrong type.
const wrongTypes: [string, unknown][] = [
  ["null", null],
  ["a number", 42],
  ["an infinity's text", "9".repeat(400)],
  ["an object", {}],
  ["a list", []],
  ["markup", markup],
  ["a boolean", true],
  ["deep nesting", nested(DEEP, (v) => ({ value: v, name: v }))],
];
const recordOf = (v: unknown, names: string[]) => Object.fromEntries(names.map((n) => [n, v]));

const TEXT_MEMBERS = ["id", "name", "title", "value", "stageId", "accountId", "ownerId", "amount", "createDate", "closeDate", "priority", "type", "tags", "status", "dueTo", "email", "domain", "logo", "user", "account", "last_seen", "intent_level", "users_count"];

describe("whole answers", () => {
  it.each(answers)("%s reads as a list, a total and records without throwing", (_, data) => {
    expect(Array.isArray(cloudList(data))).toBe(true);
    expect(cloudRecords(data).every((r) => r !== null && typeof r === "object" && !Array.isArray(r))).toBe(true);
    expect(Number.isFinite(cloudTotal(data))).toBe(true);
    expect(Array.isArray(listUnder(data, ["items", "deals"]))).toBe(true);
    expect(typeof textOf(data)).toBe("string");
    expect(taskFromDetail("t", data, 0) === null || typeof taskFromDetail("t", data, 0)?.title === "string").toBe(true);
    expect(typeof accountFromOverview(data, undefined, "a").name).toBe("string");
    expect(Array.isArray(pipelineOf(data))).toBe(true);
  });

  it.each(answers)("the profile answered %s is a profile or the failure that says it is none", (_, data) => {
    let me: ReturnType<typeof readMe> | undefined;
    try {
      me = readMe(data);
    } catch (e) {
      expect(e).toBeInstanceOf(UnreadableProfile);
      return;
    }
    for (const k of ["personId", "emailId"] as const) expect(["string", "undefined"]).toContain(typeof me[k]);
    expect(readNamedRef(me.config?.lastOrg) === null || typeof me.config?.lastOrg?.name === "string").toBe(true);
  });
});

describe("records whose members have the wrong type", () => {
  it.each(wrongTypes)("a deal, a task, an account and a contact with every member %s", (_, v) => {
    const r = recordOf(v, TEXT_MEMBERS);
    const deal = dealFromRecord("d", r);
    for (const k of ["name", "stage", "accountName", "closeDate", "owner", "ownerName"] as const) expect(typeof deal[k]).toBe("string");
    expect(deal.value === null || Number.isFinite(deal.value)).toBe(true);
    expect(Array.isArray(deal.tags) && deal.tags.every((t) => typeof t === "string")).toBe(true);
    const task = taskFromRow("t", r, 0);
    expect(typeof task.title).toBe("string");
    const account = accountFromRow(r, 0);
    expect(typeof account.name).toBe("string");
    expect(Number.isFinite(account.dealValue)).toBe(true);
    const contact = contactFromRow(r, 0);
    expect(typeof contact.user).toBe("string");
    expect(typeof contact.email).toBe("string");
  });

  it.each(wrongTypes)("a profile with every member %s keeps only members of their own type", (_, v) => {
    const me = readMe({ ...recordOf(v, ["personId", "emailId", "name", "picture", "isOnBoarded"]), config: { lastOrg: recordOf(v, ["name", "id", "title", "timezoneId"]), lastProject: v } });
    expect(["string", "undefined"]).toContain(typeof me.emailId);
    expect(me.name === undefined || me.name === null || typeof me.name === "string").toBe(true);
    expect(me.picture === undefined || me.picture === null || typeof me.picture === "string").toBe(true);
    expect(["boolean", "undefined"]).toContain(typeof me.isOnBoarded);
    const org = me.config?.lastOrg;
    if (org) {
      expect(typeof org.name).toBe("string");
      expect(org.id === undefined || typeof org.id === "string" || Number.isFinite(org.id)).toBe(true);
      expect(["string", "undefined"]).toContain(typeof org.title);
    }
    expect(me.config?.lastProject === null || typeof me.config?.lastProject?.name === "string").toBe(true);
  });

  it("a profile read well keeps its members and what this reader does not name", () => {
    const me = readMe({ personId: 7, emailId: "a@b.io", name: "Ada", isOnBoarded: true, extra: [1], config: { lastOrg: { name: "acme", id: 1, timezoneId: "UTC" }, lastProject: { name: "main", id: "5" }, regional: { currency: "EUR" } } });
    expect(me).toEqual({ personId: "7", emailId: "a@b.io", name: "Ada", isOnBoarded: true, extra: [1], config: { lastOrg: { name: "acme", id: 1, timezoneId: "UTC" }, lastProject: { name: "main", id: "5" }, regional: { currency: "EUR" } } });
  });
});
