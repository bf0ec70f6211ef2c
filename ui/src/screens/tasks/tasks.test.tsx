// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Route, Routes } from "react-router";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { i18n as I18n } from "i18next";
import { CRM, crmCloud, germanTexts, recordTelemetry } from "../../test/crmCloud";
import { renderScreen, type CloudRequest } from "../../test/renderScreen";
import TaskDetail from "./TaskDetail";
import TasksScreen from "./TasksScreen";

beforeAll(() => {
  Element.prototype.scrollIntoView ??= () => {};
});

const DAY = 86_400_000;
const row = (title: string, due: number, extra: Record<string, unknown> = {}) => ({ "task-title": { value: title }, "due-to": { value: "", timestamp: due }, ...extra });
const bucketOf = (r: CloudRequest) => {
  const f = JSON.stringify((r.body as { filter: unknown }).filter);
  return f.includes('"completed"') ? "completed" : f.includes("$since") && f.includes("$before") ? "today" : f.includes("$since") ? "upcoming" : "overdue";
};

// A section as the list draws it: its heading row, then its tasks' rows.
const headingOf = (group: string) => document.querySelector(`h2[data-section="${group}"]`);
const tasksIn = (group: string) => [...document.querySelectorAll(`div[data-section="${group}"] [role="checkbox"]`)].map((b) => b.getAttribute("aria-label"));

// jsdom lays nothing out: the list's box gets the height a window would give it (ten rows).
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("kit-virtual-list") ? 640 : 0;
  });
});
afterEach(() => vi.restoreAllMocks());

function renderTasks(answers: Partial<Record<string, unknown>>, routes: Parameters<typeof crmCloud>[0] = {}, i18n?: I18n) {
  return renderScreen(
    <Routes>
      <Route path="/tasks" element={<TasksScreen />} />
      <Route path="/tasks/:id" element={<TaskDetail />} />
    </Routes>,
    {
      path: "/tasks",
      cloud: crmCloud({ [`POST ${CRM}/tasks/list`]: (r) => ({ body: { tasks: answers[bucketOf(r)] ?? {} } }), ...routes }),
      app: { connected: true },
      i18n,
    },
  );
}

describe("the task list", () => {
  it("runs the four searches and shows the sections by due group, priority first", async () => {
    const now = Date.now();
    const view = renderTasks({
      overdue: { t1: row("Old call", now - 3 * DAY) },
      today: { t2: row("Low today", now, { priority: "low" }), t3: row("High today", now, { priority: "high" }) },
      upcoming: { t4: row("Later", now + 5 * DAY) },
    });
    expect(await screen.findByRole("heading", { name: /Overdue/ })).toBeTruthy();
    expect(tasksIn("today")).toEqual(["Mark High today complete", "Mark Low today complete"]);
    expect(headingOf("today")?.textContent).toContain("2 open");
    expect(screen.getByRole("heading", { name: /Upcoming/ })).toBeTruthy();
    const lists = view.requests.filter((r) => r.path.endsWith("/tasks/list"));
    expect(lists.map(bucketOf).sort()).toEqual(["completed", "overdue", "today", "upcoming"]);
    expect(lists[0].body).toMatchObject({ columns: ["task-title", "task-type", "task-status", "due-to", "priority", "assigned-to", "associated-user"], pageNumber: 1, perPage: 50 });
  }, 60_000);

  it("completes a task at once, sends its status, and shows the cloud's answer after", async () => {
    const sent = recordTelemetry();
    const now = Date.now();
    const answers: Record<string, unknown> = { today: { t1: row("Call Ann", now) } };
    let put: unknown;
    renderTasks(answers, {
      [`PUT ${CRM}/tasks`]: (r) => {
        put = r.body;
        answers.today = { t1: row("Call Ann", now, { "task-status": "completed" }) };
        return { body: {} };
      },
    });
    const box = await screen.findByRole("checkbox", { name: "Mark Call Ann complete" });
    fireEvent.click(box);
    expect(screen.getByRole("checkbox", { name: "Mark Call Ann open" }).getAttribute("aria-checked")).toBe("true");
    await waitFor(() => expect(put).toEqual({ ids: ["t1"], status: "completed" }));
    await waitFor(() => expect(sent).toContainEqual({ event: "Task updated", properties: { taskId: "t1", fieldsChanged: 1 } }));
    expect(screen.getByRole("checkbox", { name: "Mark Call Ann open" })).toBeTruthy();
  }, 60_000);

  it("reopens a skipped task as incomplete, and a refused change goes back", async () => {
    const now = Date.now();
    let put: unknown;
    renderTasks({ today: { t1: row("Skipped one", now, { "task-status": "skipped" }) } }, { [`PUT ${CRM}/tasks`]: (r) => ((put = r.body), { status: 500 }) });
    fireEvent.click(await screen.findByRole("checkbox", { name: "Mark Skipped one open" }));
    expect(await screen.findByRole("checkbox", { name: "Mark Skipped one complete" })).toBeTruthy();
    await waitFor(() => expect(put).toEqual({ ids: ["t1"], status: "incomplete" }));
    expect(await screen.findByRole("checkbox", { name: "Mark Skipped one open" })).toBeTruthy();
  }, 60_000);

  it("sends a second quick toggle only after the first, from its result", async () => {
    const now = Date.now();
    const puts: unknown[] = [];
    let release: () => void = () => {};
    renderTasks({ today: { t1: row("Twice", now) } }, {
      [`PUT ${CRM}/tasks`]: (r) => {
        puts.push(r.body);
        return puts.length === 1 ? new Promise((ok) => (release = () => ok({ body: {} }))) : { body: {} };
      },
    });
    fireEvent.click(await screen.findByRole("checkbox", { name: "Mark Twice complete" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Mark Twice open" }));
    await waitFor(() => expect(puts).toHaveLength(1));
    release();
    await waitFor(() => expect(puts).toEqual([{ ids: ["t1"], status: "completed" }, { ids: ["t1"], status: "incomplete" }]));
  }, 60_000);

  it("keeps the default order within a section: high before medium before low, then the title", async () => {
    const now = Date.now();
    renderTasks({
      overdue: {
        t1: row("Yak intro", now - 3 * DAY, { priority: { value: "low" } }),
        t2: row("Zed follow-up", now - 2 * DAY, { priority: { value: "high" } }),
        t3: row("Aardvark", now - 4 * DAY, { priority: { value: "medium" } }),
        t4: row("Bison", now - 4 * DAY, { priority: { value: "high" } }),
      },
    });
    await screen.findByText("Yak intro");
    expect(tasksIn("overdue")).toEqual([
      "Mark Bison complete",
      "Mark Zed follow-up complete",
      "Mark Aardvark complete",
      "Mark Yak intro complete",
    ]);
  }, 60_000);

  it("reads a due-to whose timestamp is empty as no due date, not as the first of January 1970", async () => {
    renderTasks({ upcoming: { t1: { "task-title": { value: "No date yet" }, "due-to": { value: "", timestamp: "" } } } });
    await screen.findByText("No date yet");
    expect(tasksIn("upcoming")).toEqual(["Mark No date yet complete"]);
    expect(headingOf("overdue")).toBeNull();
    expect(screen.queryByText(/ago/)).toBeNull();
  }, 60_000);

  it("shows an untitled task and one due today in the page's language", async () => {
    const now = Date.now();
    renderTasks({ today: { t1: row("", now) } }, {}, await germanTexts());
    expect(await screen.findByText("Unbenannte Aufgabe")).toBeTruthy();
    expect(headingOf("today")?.textContent).toContain("Heute fällig");
    expect(tasksIn("today")).toEqual(["Unbenannte Aufgabe als erledigt markieren"]);
    expect(screen.getByText(/Heute fällig/, { selector: ".kit-muted" })).toBeTruthy();
    expect(screen.queryByText("Untitled Task")).toBeNull();
    expect(screen.queryByText("Due today")).toBeNull();
  }, 60_000);

  it("keeps only the rows in view in the page for 10,000 tasks", async () => {
    const now = Date.now();
    const many = Object.fromEntries(Array.from({ length: 10_000 }, (_, i) => [`t${i}`, row(`Task ${String(i).padStart(5, "0")}`, now - (i + 1) * DAY)]));
    renderTasks({ overdue: many });
    await screen.findByText("Task 00000");
    const list = screen.getByRole("list", { name: "Tasks" });
    expect(within(list).getAllByRole("listitem").length).toBeLessThanOrEqual(16);
    expect(within(list).getAllByRole("listitem")[0].getAttribute("aria-setsize")).toBe("10001");
  }, 60_000);

  it("shows the error with Retry, then the empty state", async () => {
    let fail = true;
    renderTasks({}, { [`POST ${CRM}/tasks/list`]: () => (fail ? { status: 403 } : { body: { tasks: {} } }) });
    expect(await screen.findByText("Failed to load tasks", {}, { timeout: 5000 })).toBeTruthy();
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByText("No tasks available")).toBeTruthy();
  }, 60_000);
});

describe("creating a task", () => {
  it("starts from the defaults, requires the fields, and sends the due time as epoch milliseconds", async () => {
    const view = renderTasks(
      { today: { t1: row("One", Date.now()) } },
      {
        [`POST ${CRM}/profile-lists/users`]: { body: { profiles: [{ id: "42", profiles: [{ id: "42" }], columns: { user: "Ann" } }], total: 1 } },
        [`GET ${CRM}/members`]: { body: { members: [{ personId: 7, name: "Sam" }] } },
        "GET /v1/acme/members": { body: { members: [] } },
        [`POST ${CRM}/deals/list`]: { body: { deals: {} } },
        [`POST ${CRM}/tasks`]: { body: { id: "t-new" } },
      },
    );
    await screen.findByText("One");
    fireEvent.click(screen.getByRole("button", { name: "Add task" }));
    const drawer = await screen.findByRole("dialog", { name: "Create Task" });
    expect(within(drawer).getByRole("combobox", { name: /^Priority/ }).textContent).toBe("Medium");
    expect(within(drawer).getByRole("combobox", { name: /^Due Date/ }).textContent).toBe("5 Days");
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    for (const m of ["Title is required", "Type is required", "Associated contact is required", "Assignee is required"]) expect(await within(drawer).findByText(m)).toBeTruthy();
    const choose = async (label: RegExp, option: string) => {
      fireEvent.click(within(drawer).getByRole("combobox", { name: label }));
      fireEvent.click(await screen.findByRole("option", { name: option }));
    };
    await userEvent.type(within(drawer).getByLabelText(/^Title/), "Follow up ");
    await choose(/^Type/, "LinkedIn");
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    expect(await within(drawer).findByText("LinkedIn action is required")).toBeTruthy();
    await choose(/^LinkedIn action/, "Send message");
    await waitFor(() => expect(view.requests.some((r) => r.path.endsWith("/profile-lists/users"))).toBe(true));
    await choose(/^Associated With/, "Ann");
    await waitFor(() => expect(view.requests.some((r) => r.path === `${CRM}/members`)).toBe(true));
    await choose(/^Assigned To/, "Sam");
    await choose(/^Due Date/, "1 Day");
    await choose(/^Time/, "09:30 AM");
    fireEvent.click(within(drawer).getByRole("button", { name: "Create" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const body = view.requests.find((r) => r.method === "POST" && r.path === `${CRM}/tasks`)!.body as Record<string, unknown>;
    const want = new Date();
    want.setDate(want.getDate() + 1);
    want.setHours(9, 30, 0, 0);
    expect(body).toEqual({ title: "Follow up", taskType: "linkedin", linkedinTaskType: "send-message-to-linkedin", priority: "medium", assignedTo: 7, masterId: 42, dueTo: want.getTime() });
  }, 60_000);
});

describe("a task's page", () => {
  it("shows an e-mail task with its composer, completes it, and says when a task is not found", async () => {
    let put: unknown;
    renderScreen(
      <Routes>
        <Route path="/tasks/:id" element={<TaskDetail />} />
      </Routes>,
      {
        path: "/tasks/t%2F1",
        cloud: crmCloud({
          [`GET ${CRM}/tasks/t%2F1/details`]: { body: { content: { title: "Send deck" }, name: "Ann Lee", type: "email", userAttributes: { email: "ann@x.io" }, deal: { id: "d1", name: "Big" } } },
          [`PUT ${CRM}/tasks`]: (r) => ((put = r.body), { body: {} }),
        }),
      },
    );
    expect(await screen.findByRole("heading", { name: "Send deck" })).toBeTruthy();
    expect((screen.getByLabelText("Subject") as HTMLInputElement).value).toBe("Re: Send deck");
    expect((screen.getByLabelText("Message") as HTMLTextAreaElement).value).toBe("Hi Ann,\n\n");
    expect(screen.getByRole("button", { name: "Deal: Big" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Complete" }));
    await waitFor(() => expect(put).toEqual({ ids: ["t/1"], status: "completed" }));
  }, 60_000);

  it("an empty answer is not found", async () => {
    renderScreen(
      <Routes>
        <Route path="/tasks/:id" element={<TaskDetail />} />
      </Routes>,
      { path: "/tasks/x", cloud: crmCloud({ [`GET ${CRM}/tasks/x/details`]: { body: {} } }) },
    );
    expect(await screen.findByText("Task not found")).toBeTruthy();
  }, 60_000);
});
