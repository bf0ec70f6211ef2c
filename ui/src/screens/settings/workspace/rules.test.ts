import { describe, expect, it } from "vitest";
import type { Member } from "../../../api/workspace";
import { inviteSchema, projectChoices } from "./invite";
import { knowledgeSources } from "./knowledge";
import { addDomain, addKeyword, changedMembers, FIRST_CHOICES, lastChoices, mergeMeetingSettings, readMeetingSettings, type MeetingChange } from "./meetingSettings";
import { canManageMember, canRevokeInvite, defaultRole, inviteRoles, roleRank, sortMembers, userOrgRole } from "./roles";
import { canonicalZone, supportedZones } from "./timeZones";
import { applyChange } from "./ProjectMeetingsTab";

const collator = new Intl.Collator("en-US", { sensitivity: "base", numeric: true });
const member = (personId: string, orgRole: string, name = personId, emailId = `${personId}@example.com`): Member => ({ personId, name, emailId, pictureUrl: null, isOnBoarded: true, orgRole });
const me = { personId: "p-me", emailId: "me@example.com" };

describe("roles", () => {
  it.each([
    ["preset:org:owner", 1],
    ["superadmin", 0],
    ["preset:org:billing_admin", 3],
    ["viewer", 5],
    ["read_only", 5],
    ["preset:org:wizard", 7],
    [undefined, 7],
  ])("%s ranks %i", (role, rank) => expect(roleRank(role)).toBe(rank));

  it.each([
    ["a member", member("p1", "preset:org:member"), "preset:org:admin", true],
    ["a viewer", member("p1", "viewer"), "preset:org:admin", true],
    ["an owner", member("p1", "preset:org:owner"), "preset:org:admin", false],
    ["another admin", member("p1", "preset:org:admin"), "preset:org:admin", false],
    ["himself", member("p-me", "preset:org:admin"), "preset:org:admin", false],
    ["himself by e-mail in another case", member("p-x", "preset:org:member", "Me", "ME@example.com"), "preset:org:owner", false],
    ["a member, seen by a member", member("p1", "preset:org:member"), "preset:org:member", false],
    ["an admin, seen by the owner", member("p1", "preset:org:admin"), "preset:org:owner", true],
    ["anyone, while the user's role is unknown", member("p1", "viewer"), null, false],
  ])("the manage right over %s", (_name, target, userRole, want) => {
    expect(canManageMember(target, me, userRole)).toBe(want);
  });

  it("offers an administrator no role stronger than his own, sorted by name, blank names left out", () => {
    const roles = [
      { id: "preset:org:owner", name: "Owner" },
      { id: "preset:org:superadmin", name: "Super Admin" },
      { id: "preset:org:member", name: " Member " },
      { id: "preset:org:admin", name: "Admin" },
      { id: "preset:org:viewer", name: "Viewer" },
      { id: "preset:org:nameless", name: "  " },
    ];
    const offered = inviteRoles(roles, "preset:org:admin", collator);
    expect(offered).toEqual([
      { id: "preset:org:admin", name: "Admin" },
      { id: "preset:org:member", name: "Member" },
      { id: "preset:org:viewer", name: "Viewer" },
    ]);
    expect(defaultRole(offered)).toBe("preset:org:member");
    expect(inviteRoles(roles, null, collator).map((r) => r.name)).toContain("Owner");
  });

  it("revokes only invitations weaker than an administrator", () => {
    expect(canRevokeInvite("preset:org:member", "preset:org:admin")).toBe(true);
    expect(canRevokeInvite("preset:org:admin", "preset:org:admin")).toBe(false);
    expect(canRevokeInvite("preset:org:viewer", "preset:org:member")).toBe(false);
  });

  it("sorts by rank, then by name (else e-mail) in locale order", () => {
    const list = [member("a", "member", "émile"), member("b", "owner", "Zed"), member("c", "member", "Eve"), member("d", "member", "", "adam@x.io"), member("e", "admin", "bob")];
    expect(sortMembers(list, collator).map((m) => m.personId)).toEqual(["b", "e", "d", "a", "c"]);
  });

  it.each([
    ["the member entry that is the user", [member("p-me", "preset:org:admin")], [], "preset:org:admin"],
    ["the rights entry of the active organization, without case", [], [{ orgName: " ACME ", roleId: "preset:org:member" }, { orgName: "other", roleId: "preset:org:owner" }], "preset:org:member"],
    ["the only rights entry", [], [{ orgName: "elsewhere", roleId: "preset:org:viewer" }], "preset:org:viewer"],
    ["nothing known", [], [{ orgName: "x", roleId: "a" }, { orgName: "y", roleId: "b" }], null],
  ])("the user's role from %s", (_name, members, entries, want) => {
    expect(userOrgRole(members, me, "acme", entries)).toBe(want);
  });
});

describe("the invitation form", () => {
  const good = { email: "ada@example.com", roleId: "preset:org:member", projectInvites: [{ projectId: 3, roleId: "preset:project:member" }] };
  const messages = (v: unknown) => {
    const r = inviteSchema.safeParse(v);
    return r.success ? [] : r.error.issues.map((i) => i.message);
  };
  it.each([
    ["a whole form", good, []],
    ["no e-mail", { ...good, email: "  " }, ["workspace.emailRequired"]],
    ["a malformed e-mail", { ...good, email: "ada@" }, ["workspace.emailInvalid"]],
    ["no role", { ...good, roleId: "" }, ["workspace.roleRequired"]],
    ["no project", { ...good, projectInvites: [] }, ["workspace.projectsRequired"]],
    ["a project without a role", { ...good, projectInvites: [{ projectId: 3, roleId: "" }] }, ["workspace.roleRequired"]],
  ])("%s", (_name, form, want) => expect(messages(form)).toEqual(want));

  it("rejects a project id that is not positive", () => expect(messages({ ...good, projectInvites: [{ projectId: 0, roleId: "r" }] })).toHaveLength(1));

  it("offers projects with a numeric id and a title, sorted", () => {
    const projects = [{ id: "12", name: "web", title: "Website" }, { id: 4, name: "app" }, { id: "x1", name: "bad" }, { id: 0, name: "zero" }];
    expect(projectChoices(projects, collator)).toEqual([
      { projectId: 4, title: "app" },
      { projectId: 12, title: "Website" },
    ]);
  });
});

describe("meeting settings", () => {
  const record = { id: 7, name: "main", companySettings: { domains: ["a.io"] }, meetingSettings: { language: "de", retention: { value: 90, unit: "Days" }, autoJoinType: "owned", chatInteraction: true } };

  it("reads defaults for what is missing", () => {
    expect(readMeetingSettings(undefined)).toMatchObject({ language: "en", autoJoinType: undefined, recording: "quality_720", retention: null, recapVisibility: "participants", notesSending: "participants", industry: "other", userCreation: "disabled" });
    expect(readMeetingSettings({ language: { language: "fr" } }).language).toBe("fr");
  });

  it.each([
    ["auto-delete off writes null", { kind: "autoDelete", on: false, days: 90 }, { retention: null }],
    ["auto-delete on writes the period", { kind: "autoDelete", on: true, days: 90 }, { retention: { value: 90, unit: "Days" } }],
    ["a new period", { kind: "retention", days: 7 }, { retention: { value: 7, unit: "Days" } }],
    ["auto-join off removes the scope", { kind: "autoJoin", on: false, scope: "owned" }, { autoJoinType: undefined }],
    ["auto-join on writes the scope", { kind: "autoJoin", on: true, scope: "team" }, { autoJoinType: "team" }],
    ["chat off turns voice off too", { kind: "chatInteraction", on: false }, { chatInteraction: false, voiceInteraction: false }],
    ["chat on", { kind: "chatInteraction", on: true }, { chatInteraction: true }],
  ] as const)("%s", (_name, change, want) => {
    expect(changedMembers(change)).toEqual(want);
  });

  it("merges only the changed members into the whole record", () => {
    const merged = mergeMeetingSettings(record, changedMembers({ kind: "autoJoin", on: false, scope: "owned" }));
    expect(merged).toEqual({ ...record, meetingSettings: { language: "de", retention: { value: 90, unit: "Days" }, chatInteraction: true } });
    expect(record.meetingSettings.autoJoinType).toBe("owned");
  });

  it.each<[string, MeetingChange[], object]>([
    ["the period the record held", [{ kind: "autoDelete", on: false, days: 0 }], { retention: { value: 90, unit: "Days" } }],
    ["the period chosen since", [{ kind: "retention", days: 7 }, { kind: "autoDelete", on: false, days: 0 }], { retention: { value: 7, unit: "Days" } }],
    ["the scope chosen since", [{ kind: "scope", scope: "team" }, { kind: "autoJoin", on: false, scope: "" }], { autoJoinType: "team" }],
  ])("turning a switch off and on again restores %s", (_name, changes, want) => {
    let form = readMeetingSettings(record.meetingSettings);
    let last = lastChoices(FIRST_CHOICES, form);
    for (const change of changes) {
      form = applyChange(form, change);
      last = lastChoices(last, change);
    }
    const on: MeetingChange = "autoJoinType" in want ? { kind: "autoJoin", on: true, scope: last.scope } : { kind: "autoDelete", on: true, days: last.days };
    expect(changedMembers(on)).toEqual(want);
  });

  it("a record without a period or scope turns them on as 30 days and all meetings", () => {
    const last = lastChoices(FIRST_CHOICES, readMeetingSettings({}));
    expect(last).toEqual({ scope: "all", days: 30 });
  });

  it.each([
    ["a new word", ["sync"], "standup", ["sync", "standup"]],
    ["the same word again", ["sync"], "sync", ["sync"]],
    ["another case is another word", ["sync"], "Sync", ["sync", "Sync"]],
    ["nothing typed", ["sync"], "", ["sync"]],
  ])("keywords: %s", (_name, list, text, want) => expect(addKeyword(list, text)).toEqual(want));

  it.each([
    ["a new domain, trimmed", ["a.io"], " b.io ", ["a.io", "b.io"]],
    ["one listed in another case only clears the field", ["a.io"], "A.IO", null],
    ["an empty one", ["a.io"], "  ", null],
  ])("domains: %s", (_name, list, text, want) => expect(addDomain(list, text)).toEqual(want));
});

describe("knowledge sources", () => {
  const pages = Array.from({ length: 12 }, (_, i) => ({ id: 100 + i, status: i === 3 ? "running" : "active" }));
  it.each([
    [
      "a crawled site of 12 pages is one source",
      { knowledgeGroups: [{ type: "subdomain", url: "https://docs.acme.io/start", entries: pages }] },
      [{ id: "https://docs.acme.io/start", name: "docs.acme.io", pages: 12, status: "running", icon: "website", knowledgeIds: pages.map((p) => String(p.id)) }],
    ],
    [
      "a group of another type is one source per entry",
      { knowledgeGroups: [{ type: "manual", entries: [{ id: 1, name: "a.pdf", status: "active" }] }] },
      [{ id: "1", name: "a.pdf", pages: null, status: "active", icon: "file", knowledgeIds: ["1"] }],
    ],
    [
      "without groups every entry, an unknown status read as uploaded",
      { knowledgeList: [{ id: 5, name: "notes.txt" }, { id: 6, name: "b.pdf", status: "failed" }] },
      [
        { id: "5", name: "notes.txt", pages: null, status: "uploaded", icon: "text", knowledgeIds: ["5"] },
        { id: "6", name: "b.pdf", pages: null, status: "failed", icon: "file", knowledgeIds: ["6"] },
      ],
    ],
    ["a site whose address does not parse keeps it as its name", { knowledgeGroups: [{ type: "subdomain", url: "not a url", entries: [{ id: 1, status: "pending" }] }] }, [expect.objectContaining({ name: "not a url", status: "pending" })]],
    ["nothing", null, []],
  ])("%s", (_name, answer, want) => expect(knowledgeSources(answer)).toEqual(want));

  it.each([
    [["active", "failed", "pending"], "pending"],
    [["active", "failed"], "failed"],
    [["active", "active"], "active"],
  ])("a site's status from its pages %j is %s", (statuses, want) => {
    const answer = { knowledgeGroups: [{ type: "subdomain", url: "https://x.io", entries: statuses.map((status, id) => ({ id, status })) }] };
    expect(knowledgeSources(answer)[0]!.status).toBe(want);
  });
});

describe("time zones", () => {
  it.each([
    ["America/Godthab", "America/Nuuk"],
    ["Asia/Calcutta", "Asia/Kolkata"],
    ["Europe/Kiev", "Europe/Kyiv"],
    ["America/Buenos_Aires", "America/Argentina/Buenos_Aires"],
    ["Europe/Paris", "Europe/Paris"],
  ])("%s reads as %s", (legacy, canonical) => expect(canonicalZone(legacy)).toBe(canonical));

  it("lists canonical names once each, sorted, and a fixed list starting with UTC when the platform has none", () => {
    expect(supportedZones(() => ["Europe/Kyiv", "Europe/Kiev", "Asia/Calcutta", "America/Godthab"])).toEqual(["America/Nuuk", "Asia/Kolkata", "Europe/Kyiv"]);
    const fallback = supportedZones(() => []);
    expect(fallback[0]).toBe("UTC");
    expect(fallback.slice(1)).toEqual([...fallback.slice(1)].sort());
    expect(fallback).toContain("Asia/Tokyo");
    expect(supportedZones(() => { throw new Error("no"); })).toEqual(fallback);
  });
});
