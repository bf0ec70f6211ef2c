// @vitest-environment jsdom
// Settings over a profile whose members have the wrong types: the tabs draw, reading such a
// member as absent.
import { screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { renderScreen } from "../../test/renderScreen";
import { PROFILE, settingsCloud } from "./settingsCloud";
import ProfileTab from "./profile/ProfileTab";
import { ProjectGeneralTab } from "./workspace/ProjectGeneralTab";

const boundary = () => document.body.textContent?.includes("Something went wrong") ?? false;

describe("settings over a profile with members of the wrong type", () => {
  it("Profile: a name that is an object reads as no name", async () => {
    renderScreen(<ProfileTab />, { cloud: settingsCloud({ "GET /v1/me": { body: { ...PROFILE, name: {}, picture: 7 } } }) });
    expect(((await screen.findByRole("textbox", { name: "Username" })) as HTMLInputElement).value).toBe("ada");
    expect(boundary()).toBe(false);
  });

  it("Project → General: an e-mail that is a number reads as none, and the domain list still draws", async () => {
    const project = { id: 5, name: "main", title: "Main", companySettings: { domains: ["acme.io"], defaultProjectLevel: "member" } };
    renderScreen(<ProjectGeneralTab />, {
      cloud: settingsCloud({
        "GET /v1/me": { body: { ...PROFILE, emailId: 42 } },
        "GET /v1/acme/projects/main": { body: project },
        "GET /v1/acme/projects": { body: [project] },
      }),
    });
    await waitFor(() => expect(document.querySelector('ul[aria-label="Company email domain"]')?.textContent).toBe("acme.io"));
    expect(boundary()).toBe(false);
  });
});
