// @vitest-environment jsdom
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { keys } from "../../../api/keys";
import { renderScreen, type CloudRequest } from "../../../test/renderScreen";
import { PROFILE, settingsCloud } from "../settingsCloud";
import ProfileTab, { USERNAME_PAUSE_MS } from "./ProfileTab";
import { imageType, uploadFileName } from "../uploadFile";
import { shouldSave, usernameNote } from "./username";

const toasts = { success: vi.spyOn(toast, "success").mockReturnValue(1), error: vi.spyOn(toast, "error").mockReturnValue(1) };
beforeEach(() => Object.values(toasts).forEach((t) => t.mockClear()));
afterEach(() => void vi.useRealTimers());

describe("username rules", () => {
  it.each([
    ["the saved name", { text: " ada ", saved: "ada", pausing: true, fetching: true, busy: true }, "hint"],
    ["an empty field", { text: "  ", saved: "ada", pausing: false, fetching: false, busy: undefined }, "hint"],
    ["while the pause runs", { text: "bob", saved: "ada", pausing: true, fetching: false, busy: undefined }, "checking"],
    ["while the check runs", { text: "bob", saved: "ada", pausing: false, fetching: true, busy: undefined }, "checking"],
    ["taken", { text: "bob", saved: "ada", pausing: false, fetching: false, busy: true }, "taken"],
    ["free", { text: "bob", saved: "ada", pausing: false, fetching: false, busy: false }, "hint"],
  ])("%s shows %j as %s", (_what, state, note) => expect(usernameNote(state)).toBe(note));

  it.each([
    ["free", "bob", "ada", { busy: false }, true],
    ["an answer without busy", "bob", "ada", {}, true],
    ["taken", "bob", "ada", { busy: true }, false],
    ["a failed check", "bob", "ada", null, false],
    ["the saved name", "ada", "ada", { busy: false }, false],
    ["an empty text", " ", "ada", { busy: false }, false],
  ])("%s: saving %j over %j is %s", (_what, text, saved, answer, want) => expect(shouldSave(text, saved, answer)).toBe(want));
});

describe("photo rules", () => {
  it.each([
    ["/home/ada/Pictures/me.PNG", "me.PNG", "image/png"],
    ["C:\\Users\\ada\\me.jpeg", "me.jpeg", "image/jpeg"],
    ["/tmp/a.webp?v=2", "a.webp", "image/webp"],
    ["/tmp/anim.gif", "anim.gif", "image/gif"],
    ["/tmp/scan.tiff", "scan.tiff", "image/jpeg"],
    ["/tmp/", "photo", "image/jpeg"],
  ])("%s is sent as %s of type %s", (path, name, type) => {
    expect(uploadFileName(path, "photo")).toBe(name);
    expect(imageType(uploadFileName(path, "photo"))).toBe(type);
  });
});

// A cloud whose availability answers the test decides per text ("fail" answers 500).
function slugCloud(answers: Record<string, boolean | "fail">) {
  let slug = "ada";
  return settingsCloud({
    "GET /v1/me/settings": () => ({ body: { slug } }),
    "POST /v1/check-title": (r: CloudRequest) => {
      const value = (r.body as { fieldValue: string }).fieldValue;
      const answer = answers[value];
      return answer === "fail" ? { status: 500, body: { error: { message: "down" } } } : { body: { busy: answer === true } };
    },
    "PUT /v1/me/settings": (r: CloudRequest) => {
      slug = (r.body as { slug: string }).slug;
      return { body: { slug } };
    },
  });
}

const checks = (requests: CloudRequest[]) => requests.filter((r) => r.path === "/v1/check-title").map((r) => (r.body as { fieldValue: string }).fieldValue);
const slugPuts = (requests: CloudRequest[]) => requests.filter((r) => r.method === "PUT" && r.path === "/v1/me/settings").map((r) => r.body);
const flush = () => act(async () => void (await vi.advanceTimersByTimeAsync(0)));

async function usernameField() {
  const field = (await screen.findByRole("textbox", { name: "Username" })) as HTMLInputElement;
  expect(field.value).toBe("ada");
  return field;
}

describe("the Profile tab's username", () => {
  it("left before the pause ends: asks at once and saves the text the answer was for", async () => {
    const view = renderScreen(<ProfileTab />, { cloud: slugCloud({ bob: false }) });
    const field = await usernameField();
    vi.useFakeTimers();
    fireEvent.change(field, { target: { value: "bob" } });
    expect(screen.getByText("Checking availability…")).toBeTruthy();
    fireEvent.blur(field);
    await flush();
    expect(checks(view.requests)).toEqual(["bob"]);
    await flush();
    expect(slugPuts(view.requests)).toEqual([{ slug: "bob" }]);
  }, 60_000);

  it.each([
    ["taken", { bob: false, bobby: true }],
    ["failing", { bob: false, bobby: "fail" as const }],
  ])("a text whose own check answers %s is not saved, though an earlier text was free", async (_what, answers) => {
    const view = renderScreen(<ProfileTab />, { cloud: slugCloud(answers) });
    const field = await usernameField();
    vi.useFakeTimers();
    fireEvent.change(field, { target: { value: "bob" } });
    await act(async () => void (await vi.advanceTimersByTimeAsync(USERNAME_PAUSE_MS)));
    await flush();
    expect(checks(view.requests)).toEqual(["bob"]);
    // Typing on and leaving at once: the answer for "bob" says nothing about "bobby".
    fireEvent.change(field, { target: { value: "bobby" } });
    fireEvent.blur(field);
    await act(async () => void (await vi.advanceTimersByTimeAsync(USERNAME_PAUSE_MS)));
    expect(checks(view.requests)).toEqual(["bob", "bobby"]);
    expect(slugPuts(view.requests)).toEqual([]);
  }, 60_000);

  it("when the availability check fails, leaving the field says so and shows the saved name again", async () => {
    const view = renderScreen(<ProfileTab />, { cloud: slugCloud({ grace: "fail" }) });
    const field = await usernameField();
    fireEvent.change(field, { target: { value: "grace" } });
    fireEvent.blur(field);
    expect(await screen.findByText("Couldn't check whether this username is free, so it was not saved. Please try again.")).toBeTruthy();
    expect(field.value).toBe("ada");
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(slugPuts(view.requests)).toEqual([]);
    fireEvent.change(field, { target: { value: "ad" } });
    expect(screen.queryByText(/Couldn't check/)).toBeNull();
  }, 60_000);

  it("says a name is taken after the pause, and saves nothing for the saved name", async () => {
    const view = renderScreen(<ProfileTab />, { cloud: slugCloud({ eve: true }) });
    const field = await usernameField();
    fireEvent.change(field, { target: { value: "eve" } });
    expect(await screen.findByText("This username is already taken")).toBeTruthy();
    fireEvent.blur(field);
    fireEvent.change(field, { target: { value: " ada " } });
    fireEvent.blur(field);
    expect(screen.getByText("Used for your booking link, creator handle, and shared URLs.")).toBeTruthy();
    await waitFor(() => expect(checks(view.requests)).toEqual(["eve"]));
    expect(slugPuts(view.requests)).toEqual([]);
  }, 60_000);
});

// The photo upload as the cloud receives it (the jsdom request cannot be read as text, so its
// form is read where the page hands it over).
function recordUploads(status: number, body?: unknown) {
  const cloud = globalThis.fetch;
  const uploads: Record<string, unknown>[] = [];
  vi.stubGlobal("fetch", async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input);
    if (!url.includes("/v1/people/")) return cloud(input, init);
    const form = init!.body as FormData;
    const part = form.get("image") as File;
    const text = await new Promise((done) => {
      const reader = new FileReader();
      reader.onload = () => done(reader.result);
      reader.readAsText(part);
    });
    uploads.push({ url, parts: [...form.keys()], name: part.name, type: part.type, text, auth: new Headers(init!.headers).get("Authorization") });
    return new Response(body === undefined ? null : JSON.stringify(body), { status });
  });
  return uploads;
}

describe("the Profile tab", () => {
  it("saves a changed name once, and keeps the saved one when the field is emptied", async () => {
    let name = PROFILE.name;
    const view = renderScreen(<ProfileTab />, {
      cloud: settingsCloud({
        "GET /v1/me": () => ({ body: { ...PROFILE, name } }),
        "PUT /v1/me": (r) => {
          name = (r.body as { name: string }).name;
          return { body: { ...PROFILE, name } };
        },
      }),
    });
    const field = (await screen.findByRole("textbox", { name: "Your name" })) as HTMLInputElement;
    expect(field.value).toBe("Ada Lovelace");
    expect((screen.getByRole("textbox", { name: "Email" }) as HTMLInputElement).readOnly).toBe(true);
    fireEvent.change(field, { target: { value: "  Ada King " } });
    fireEvent.blur(field);
    await waitFor(() => expect(toasts.success).toHaveBeenCalledWith("Name updated"));
    fireEvent.change(field, { target: { value: "Ada King" } });
    fireEvent.blur(field);
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.blur(field);
    expect(field.value).toBe("Ada King");
    const puts = view.requests.filter((r) => r.method === "PUT" && r.path === "/v1/me").map((r) => r.body);
    expect(puts).toEqual([{ name: "Ada King" }]);
  }, 60_000);

  it("shows the save failure and keeps the profile's name in the cache", async () => {
    const view = renderScreen(<ProfileTab />, { cloud: settingsCloud({ "PUT /v1/me": { status: 500, body: { error: { message: "down" } } } }) });
    const field = await screen.findByRole("textbox", { name: "Your name" });
    fireEvent.change(field, { target: { value: "Someone Else" } });
    fireEvent.blur(field);
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith("Couldn't save your changes. Please try again."));
    await waitFor(() => expect(view.queries.getQueryData<{ name: string }>(keys.me())?.name).toBe("Ada Lovelace"));
    expect(view.requests.filter((r) => r.method === "PUT").map((r) => r.body)).toEqual([{ name: "Someone Else" }]);
  }, 60_000);

  it("shows an error with Retry when the settings record fails, and the form once it loads", async () => {
    let fail = true;
    renderScreen(<ProfileTab />, {
      cloud: settingsCloud({ "GET /v1/me/settings": () => (fail ? { status: 500, body: {} } : { body: { slug: "ada" } }) }),
    });
    const retry = await screen.findByRole("button", { name: "Retry" });
    expect(screen.getByText("Couldn't load your settings.")).toBeTruthy();
    fail = false;
    fireEvent.click(retry);
    expect(((await screen.findByRole("textbox", { name: "Username" })) as HTMLInputElement).value).toBe("ada");
  }, 60_000);

  it("uploads the chosen photo as one image part, and does nothing for a cancelled dialog", async () => {
    const view = renderScreen(<ProfileTab />, { cloud: settingsCloud() });
    const uploads = recordUploads(204);
    let chosen: string[] | null = null;
    view.host.handle("plugin:dialog|open", () => chosen);
    view.host.handle("plugin:fs|read_file_range", (args) => {
      const bytes = new TextEncoder().encode("PNGDATA").slice(Number(args.offset), Number(args.offset) + Number(args.length));
      return { data: btoa(String.fromCharCode(...bytes)), size: 7, stamp: "s1" };
    });
    fireEvent.click(await screen.findByRole("button", { name: "Change photo" }));
    await waitFor(() => expect(view.host.calls.filter((c) => c.cmd === "plugin:dialog|open")).toHaveLength(1));
    expect(view.host.calls.find((c) => c.cmd === "plugin:dialog|open")!.args).toEqual({
      title: "Choose a photo",
      multiple: false,
      filters: [{ name: "Images", extensions: ["jpg", "jpeg", "png", "webp", "gif"] }],
    });
    await waitFor(() => expect(screen.getByRole("button", { name: "Change photo" }).getAttribute("aria-busy")).toBeNull());
    expect(uploads).toEqual([]);

    chosen = ["/home/ada/me.png"];
    fireEvent.click(screen.getByRole("button", { name: "Change photo" }));
    await waitFor(() => expect(uploads).toHaveLength(1));
    expect(uploads[0]).toEqual({ url: expect.stringMatching(/\/v1\/people\/p-1$/), parts: ["image"], name: "me.png", type: "image/png", text: "PNGDATA", auth: "Bearer test-token" });
    await waitFor(() => expect(screen.getByRole("button", { name: "Change photo" }).getAttribute("aria-busy")).toBeNull());
    expect(toasts.error).not.toHaveBeenCalled();
  }, 60_000);

  it.each([
    ["a refused upload", { personId: "p-1" }, { status: 413, body: { error: { message: "too large" } } as unknown }],
    ["a profile without a person id", { personId: undefined }, { status: 204, body: undefined }],
  ])("shows the upload failure toast for %s", async (_what, profile, answer) => {
    const view = renderScreen(<ProfileTab />, { cloud: settingsCloud({ "GET /v1/me": { body: { ...PROFILE, ...profile } } }) });
    recordUploads(answer.status, answer.body);
    view.host.handle("plugin:dialog|open", () => ["/tmp/x.jpg"]);
    view.host.handle("plugin:fs|read_file_range", () => ({ data: btoa("x"), size: 1, stamp: "s" }));
    fireEvent.click(await screen.findByRole("button", { name: "Change photo" }));
    await waitFor(() => expect(toasts.error).toHaveBeenCalledWith("Couldn't upload your photo. Please try again."));
  }, 60_000);
});
