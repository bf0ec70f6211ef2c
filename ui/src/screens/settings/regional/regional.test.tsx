// @vitest-environment jsdom
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { keys } from "../../../api/keys";
import type { Me } from "../../../api/account";
import { createMockShellHost } from "../../../shell";
import { fakeStoreFile } from "../../../test/fakeStoreFile";
import { renderScreen, type CloudRequest } from "../../../test/renderScreen";
import { PROFILE, settingsCloud } from "../settingsCloud";
import { createI18n, loadLanguage } from "../../../i18n";
import RegionalTab from "./RegionalTab";
import { countryOptions, displayLanguage, languageOptions } from "./choices";

describe("regional choices", () => {
  it.each([
    ["en-US", "en"],
    ["pt-BR", "pt"],
    ["hi", "en"],
    ["tr", "en"],
    ["de", "de"],
  ])("names languages for %s in %s", (code, display) => expect(displayLanguage(code)).toBe(display));

  it("orders languages by their English names and names them in the display language", () => {
    expect(languageOptions("en-US").map((o) => o.value)).toEqual(["en-US", "fr", "de", "hi", "pt-BR", "es"]);
    expect(languageOptions("de").find((o) => o.value === "fr")!.label).toBe("🇫🇷 Französisch");
    expect(languageOptions("fr").find((o) => o.value === "es")!.label).toBe("🇪🇸 Espagnol");
  });

  it("orders countries by their names in the interface language", () => {
    const en = countryOptions("en-US");
    expect(en).toHaveLength(21);
    expect(en.map((o) => o.label)).toEqual([...en.map((o) => o.label)].sort((a, b) => a.localeCompare(b, "en")));
    expect(countryOptions("de").find((o) => o.value === "DE")!.label).toBe("Deutschland");
  });
});

// A profile that keeps what an accepted PUT sent, answering it as the test says.
function regionalCloud(answer: (r: CloudRequest) => { status?: number; body?: unknown }) {
  let me: Me = { ...PROFILE, config: { ...PROFILE.config, regional: { currency: "EUR" } } };
  return settingsCloud({
    "GET /v1/me": () => ({ body: me }),
    "PUT /v1/me": (r) => {
      const reply = answer(r);
      if ((reply.status ?? 200) < 300) me = { ...me, ...(r.body as Partial<Me>) };
      return reply;
    },
  });
}

const configs = (requests: CloudRequest[]) => requests.filter((r) => r.method === "PUT" && r.path === "/v1/me").map((r) => (r.body as { config: Record<string, unknown> }).config);

async function choose(label: string, option: string) {
  fireEvent.click(await screen.findByRole("combobox", { name: label }));
  fireEvent.click(await screen.findByRole("option", { name: option }));
}

describe("the Regional tab", () => {
  it("writes one change into the profile's config, keeping the rest of it, and an empty answer keeps the cached profile", async () => {
    const host = createMockShellHost();
    const file = fakeStoreFile(host, { preferences: { regional: { currency: "EUR", dateFormat: "DD/MM/YYYY" } } });
    const view = renderScreen(<RegionalTab />, { host, cloud: regionalCloud(() => ({ status: 204 })) });
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Date format" }).textContent).toBe("DD/MM/YYYY"));
    await waitFor(() => expect(view.queries.getQueryData(keys.me())).toBeDefined());
    await choose("Time format", "24-hour");
    await waitFor(() => expect(configs(view.requests)).toHaveLength(1));
    expect(configs(view.requests)[0]).toEqual({ ...PROFILE.config, regional: { currency: "EUR", dateFormat: "DD/MM/YYYY", timeFormat: "24h" } });
    expect((file.data.get("preferences") as { regional: object }).regional).toEqual({ currency: "EUR", dateFormat: "DD/MM/YYYY", timeFormat: "24h" });
    await waitFor(() => expect(view.queries.getQueryData<Me>(keys.me())?.config?.regional).toEqual({ currency: "EUR", dateFormat: "DD/MM/YYYY", timeFormat: "24h" }));
    expect(view.queries.getQueryData<Me>(keys.me())).toMatchObject({ emailId: "ada@example.com", config: { lastOrg: { name: "acme" }, theme: "kept" } });
  }, 60_000);

  it("puts the profile's preferences back when the write is refused", async () => {
    const host = createMockShellHost();
    fakeStoreFile(host, { preferences: { regional: { currency: "EUR" } } });
    const view = renderScreen(<RegionalTab />, { host, cloud: regionalCloud(() => ({ status: 500, body: { error: { message: "down" } } })) });
    await waitFor(() => expect(view.queries.getQueryData(keys.me())).toBeDefined());
    await choose("Currency", "GBP (£)");
    await waitFor(() => expect(configs(view.requests)).toHaveLength(1));
    expect((configs(view.requests)[0].regional as { currency: string }).currency).toBe("GBP");
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Currency" }).textContent).toBe("EUR (€)"));
  }, 60_000);

  it("switches the interface language with the language choice", async () => {
    const host = createMockShellHost();
    fakeStoreFile(host, { preferences: {} });
    const view = renderScreen(<RegionalTab />, { host, cloud: regionalCloud((r) => ({ body: { ...PROFILE, ...(r.body as object) } })) });
    await waitFor(() => expect(view.queries.getQueryData(keys.me())).toBeDefined());
    await choose("Language", "🇪🇸 Spanish");
    await waitFor(() => expect(view.i18n.language).toBe("es"));
    await waitFor(() => expect(configs(view.requests).at(-1)?.regional).toMatchObject({ language: "es", locale: "es" }));
    expect(await screen.findByRole("combobox", { name: "Idioma" })).toBeTruthy();
  }, 60_000);

  it("shows the interface's language when the preferences name none", async () => {
    const host = createMockShellHost();
    fakeStoreFile(host, { preferences: { regional: { currency: "EUR" } } });
    const i18n = createI18n();
    await loadLanguage(i18n, "de");
    await i18n.changeLanguage("de");
    renderScreen(<RegionalTab />, { host, i18n, cloud: regionalCloud(() => ({ status: 204 })) });
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Sprache" }).textContent).toBe("🇩🇪 Deutsch"));
  }, 60_000);

  it.each([
    ["while the profile loads, says its choices wait for it", { "GET /v1/me": () => new Promise<never>(() => undefined) }, "Your formats can be changed once your profile has loaded."],
    ["when the profile fails, says so with Retry", { "GET /v1/me": { status: 404, body: {} } }, "Couldn't load your settings."],
  ])("without a profile %s", async (_what, routes, text) => {
    renderScreen(<RegionalTab />, { cloud: settingsCloud(routes as never) });
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.getByRole("combobox", { name: "Language" }).hasAttribute("disabled")).toBe(true);
  }, 60_000);
});
