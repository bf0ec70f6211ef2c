// @vitest-environment jsdom
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeAll, describe, expect, it } from "vitest";
import { crmCloud } from "../../test/crmCloud";
import { renderScreen, type CloudRequest } from "../../test/renderScreen";
import { pageTaskDefaults } from "../../stores/pageStores";
import { StagesTab } from "./StagesTab";
import { TasksTab } from "./TasksTab";

beforeAll(() => {
  Element.prototype.scrollIntoView ??= () => {};
});

// A profile that keeps what is written to it, as the cloud does.
function liveProfile(pipeline: unknown) {
  const routes = crmCloud({}, { pipeline });
  let me = (routes["GET /v1/me"] as { body: { config: object } }).body;
  return {
    ...routes,
    "GET /v1/me": () => ({ body: me }),
    "PUT /v1/me": (r: CloudRequest) => {
      const patch = r.body as { config: object };
      me = { ...me, ...patch, config: { ...me.config, ...patch.config } };
      return { body: me };
    },
  };
}

const puts = (requests: CloudRequest[]) => requests.filter((r) => r.method === "PUT" && r.path === "/v1/me").map((r) => r.body as { config: { lastOrg: unknown; lastProject: Record<string, unknown> } });

describe("the Stages tab", () => {
  it("adds a stage and writes the whole pipeline, numbered from 1, into the last project", async () => {
    const view = renderScreen(<StagesTab />, { cloud: liveProfile({ stages: { "2": { name: "Won" }, "1": { name: "Open" } } }) });
    expect(await screen.findByText("DEALS STAGES")).toBeTruthy();
    await screen.findByText("Open");
    await waitFor(() => expect((screen.getByRole("button", { name: "Add stage" }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole("button", { name: "Add stage" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Stage name" }), "  Legal {Enter}");
    await waitFor(() => expect(puts(view.requests)).toHaveLength(1));
    const [put] = puts(view.requests);
    expect(put.config.lastOrg).toEqual({ name: "acme", title: "Acme" });
    expect(put.config.lastProject).toEqual({ name: "main", id: 5, dealPipelineSettings: { stages: { "1": { name: "Open" }, "2": { name: "Won" }, "3": { name: "Legal" } } } });
    expect(await screen.findByText("Legal")).toBeTruthy();
  }, 60_000);

  it("removes a stage after the confirmation and keeps the last one", async () => {
    const view = renderScreen(<StagesTab />, { cloud: liveProfile({ stages: { "1": { name: "Open" }, "2": { name: "Won" } } }) });
    await screen.findByText("Won");
    await waitFor(() => expect((screen.getAllByRole("button", { name: "Remove stage" })[0] as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getAllByRole("button", { name: "Remove stage" })[0]);
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText('Are you sure you want to remove "Open"? This action cannot be undone.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Remove stage" }));
    await waitFor(() => expect(puts(view.requests)).toHaveLength(1));
    expect(puts(view.requests)[0].config.lastProject.dealPipelineSettings).toEqual({ stages: { "1": { name: "Won" } } });
    await waitFor(() => expect(screen.queryByText("Open")).toBeNull());
    expect((screen.getByRole("button", { name: "Remove stage" }) as HTMLButtonElement).disabled).toBe(true);
  }, 60_000);

  it("keeps each row with its stage when a save numbers the keys again", async () => {
    const view = renderScreen(<StagesTab />, { cloud: liveProfile({ stages: { "1": { name: "Open" }, "2": { name: "Won" }, "3": { name: "Legal" } } }) });
    await screen.findByText("Legal");
    await waitFor(() => expect((screen.getAllByRole("button", { name: "Remove stage" })[0] as HTMLButtonElement).disabled).toBe(false));
    const legal = screen.getByText("Legal").closest("li")!;
    const won = screen.getByText("Won").closest("li")!;
    fireEvent.click(screen.getAllByRole("button", { name: "Remove stage" })[0]);
    fireEvent.click(within(await screen.findByRole("alertdialog")).getByRole("button", { name: "Remove stage" }));
    await waitFor(() => expect(puts(view.requests)).toHaveLength(1));
    expect(puts(view.requests)[0].config.lastProject.dealPipelineSettings).toEqual({ stages: { "1": { name: "Won" }, "2": { name: "Legal" } } });
    await waitFor(() => expect(view.queries.isMutating()).toBe(0));
    await waitFor(() => expect(view.queries.isFetching()).toBe(0));
    // The saved pipeline reads Won as "1" and Legal as "2": the rows (and a focus or a drag in
    // one) are still the same elements.
    expect(screen.getAllByRole("listitem").map((li) => li.textContent)).toEqual(["Won", "Legal"]);
    expect([won.isConnected, legal.isConnected]).toEqual([true, true]);
    expect(legal.textContent).toBe("Legal");
  }, 60_000);

  it.each(["open", " OPEN  ", "Won"])("refuses a stage named %j like one the pipeline has, with a field error, and sends nothing", async (name) => {
    const view = renderScreen(<StagesTab />, { cloud: liveProfile({ stages: { "1": { name: "Open" }, "2": { name: "Won" } } }) });
    await screen.findByText("Open");
    await waitFor(() => expect((screen.getByRole("button", { name: "Add stage" }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole("button", { name: "Add stage" }));
    const field = screen.getByRole("textbox", { name: "Stage name" });
    await userEvent.type(field, `${name}{Enter}`);
    expect(await screen.findByText("A stage with this name already exists")).toBeTruthy();
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(puts(view.requests)).toEqual([]);
    expect(screen.getAllByRole("listitem")).toHaveLength(2);
  }, 60_000);

  it("saves two quick changes one after the other, the second from the first's pipeline", async () => {
    const view = renderScreen(<StagesTab />, { cloud: liveProfile({ stages: { "1": { name: "Open" }, "2": { name: "Won" } } }) });
    await screen.findByText("Open");
    await waitFor(() => expect((screen.getByRole("button", { name: "Add stage" }) as HTMLButtonElement).disabled).toBe(false));
    for (const name of ["Legal", "Signed"]) {
      fireEvent.click(screen.getByRole("button", { name: "Add stage" }));
      await userEvent.type(screen.getByRole("textbox", { name: "Stage name" }), `${name}{Enter}`);
    }
    await waitFor(() => expect(puts(view.requests)).toHaveLength(2));
    expect(puts(view.requests).map((p) => Object.values((p.config.lastProject.dealPipelineSettings as { stages: Record<string, { name: string }> }).stages).map((s) => s.name))).toEqual([
      ["Open", "Won", "Legal"],
      ["Open", "Won", "Legal", "Signed"],
    ]);
    await waitFor(() => expect(screen.getAllByRole("listitem").map((li) => li.textContent)).toEqual(["Open", "Won", "Legal", "Signed"]));
  }, 60_000);

  it("is read-only without the project edit right", async () => {
    renderScreen(<StagesTab />, { cloud: crmCloud({}, { role: "preset:project:member" }) });
    expect(await screen.findByText("Only project owners and admins can change these settings.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Add stage" }) as HTMLButtonElement).disabled).toBe(true);
  }, 60_000);
});

describe("the Tasks tab", () => {
  it("sends a switch to the daemon and shows it at once", async () => {
    const view = renderScreen(<TasksTab />, { cloud: crmCloud(), app: { connected: true } });
    const auto = await screen.findByRole("switch", { name: /Auto-create tasks from meetings/ });
    await waitFor(() => expect(auto.hasAttribute("disabled")).toBe(false));
    expect(screen.getByRole("switch", { name: /Task reminders/ }).getAttribute("aria-checked")).toBe("true");
    fireEvent.click(auto);
    expect(auto.getAttribute("aria-checked")).toBe("true");
    expect(view.daemon!.sent).toContainEqual({ type: "settings:set", key: "auto_record", value: true });
    expect(view.store.getSnapshot().settings.auto_record).toBe(true);
  }, 60_000);

  it("puts a switch back when the daemon could not be told", async () => {
    renderScreen(<TasksTab />, { cloud: crmCloud(), daemon: false });
    const reminders = await screen.findByRole("switch", { name: /Task reminders/ });
    await waitFor(() => expect(reminders.hasAttribute("disabled")).toBe(false));
    fireEvent.click(reminders);
    expect(reminders.getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("Not connected to daemon. Please wait a moment and try again.").getAttribute("role")).toBe("alert");
  }, 60_000);

  it("saves a default at once", async () => {
    renderScreen(<TasksTab />, { cloud: crmCloud() });
    const priority = await screen.findByRole("combobox", { name: "Default priority" });
    await waitFor(() => expect(priority.hasAttribute("disabled")).toBe(false));
    fireEvent.click(priority);
    fireEvent.click(await screen.findByRole("option", { name: "High" }));
    await waitFor(() => expect(pageTaskDefaults().getDefaults()).toEqual({ priority: "high", dueDate: "5_days" }));
    expect(screen.getByRole("combobox", { name: "Default priority" }).textContent).toBe("High");
  }, 60_000);
});
