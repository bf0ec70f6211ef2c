// The cloud routes every CRM screen test starts from: a profile in organization "acme", project
// "main", a role with the manage right, and the project's attribute columns.

import { configure, fireEvent, screen, within } from "@testing-library/react";
import { expect, onTestFinished } from "vitest";
import type { i18n as I18n } from "i18next";
import { createI18n, loadLanguage } from "../i18n";
import { configureFormatters } from "../lib/format";
import { telemetry } from "../lib/reporting";
import type { CloudRoutes } from "./renderScreen";

export const CRM = "/v1/acme/projects/main";

// These screens load dnd-kit, Radix and the forms on first render; on a busy machine a first
// answer can take seconds to show, so the waits are generous (they end as soon as it shows).
configure({ asyncUtilTimeout: 10_000 });

export function crmCloud(routes: CloudRoutes = {}, { role = "preset:project:owner", pipeline }: { role?: string; pipeline?: unknown } = {}): CloudRoutes {
  // As the page's boot does: amounts and dates in en-US with the dollar.
  configureFormatters(() => ({ locale: "en-US", currency: "USD" }));
  return {
    "GET /v1/me": {
      body: {
        personId: "p-1",
        emailId: "ada@example.com",
        config: { lastOrg: { name: "acme", title: "Acme" }, lastProject: { name: "main", id: 5, ...(pipeline ? { dealPipelineSettings: pipeline } : {}) } },
      },
    },
    "GET /v1/myself": { body: { projectPermissions: [{ orgName: "acme", projectName: "main", roleId: role }] } },
    [`GET ${CRM}/attribute-columns`]: {
      body: { accountAttributes: [{ fieldPath: "domain", attributeId: 1 }], userAttributes: [{ fieldPath: "email", attributeId: 2 }] },
    },
    ...routes,
  };
}

// The analytics events the page queues, as the daemon would receive them.
export function recordTelemetry(): { event: string; properties: Record<string, unknown> }[] {
  const sent: { event: string; properties: Record<string, unknown> }[] = [];
  telemetry.attach((m) => sent.push({ event: m.event, properties: m.properties }) > 0);
  onTestFinished(() => telemetry.attach(null));
  return sent;
}

// The page's texts in German, for the screens' own words in another language than the reference.
export async function germanTexts(): Promise<I18n> {
  const i18n = createI18n();
  await loadLanguage(i18n, "de");
  await i18n.changeLanguage("de");
  return i18n;
}

// A record's tab whose query fails until `recover` is called: the tab shows the failure with Retry
// (and no loading status beside it), and Retry asks again and draws `shows`.
export async function expectTabFailureThenRetry(tab: string, shows: string | RegExp, recover: () => void): Promise<void> {
  fireEvent.mouseDown(await screen.findByRole("tab", { name: tab }));
  const panel = screen.getByRole("tabpanel", { name: tab });
  expect(await within(panel).findByText("Something went wrong", {}, { timeout: 30_000 })).toBeTruthy();
  expect(within(panel).queryByRole("status")).toBeNull();
  recover();
  fireEvent.click(within(panel).getByRole("button", { name: "Retry" }));
  expect(await within(panel).findByText(shows)).toBeTruthy();
}
