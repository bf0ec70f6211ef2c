// The reference texts: every other language has exactly these keys. Each feature's texts are a
// file of their own with all six languages; a language's tree takes its own from each. The
// screens' own namespaces (and those of the desktop integration, the recording panel and the overlays) are not in this object, which comes with the page: each screen adds its
// reference texts when its chunk loads (`addScreenTexts`), and `reference.ts` has the whole tree.
import { commonTexts } from "./common";
import { splashTexts } from "./splash";
import { errorBoundaryTexts } from "./errorBoundary";
import { statusTexts } from "./status";
import { bootstrapTexts } from "./bootstrap";
import { signInTexts } from "./signIn";
import { shellTexts } from "./shell";
import { navTexts } from "./nav";
import { screensTexts } from "./screens";
import { onboardingTexts } from "./onboarding";
import { windowsTexts } from "./windows";
import { languagesTexts } from "./languages";
import { kitTexts } from "./kit";

const enUS = {
  common: commonTexts["en-US"],
  splash: splashTexts["en-US"],
  errorBoundary: errorBoundaryTexts["en-US"],
  status: statusTexts["en-US"],
  bootstrap: bootstrapTexts["en-US"],
  signIn: signInTexts["en-US"],
  shell: shellTexts["en-US"],
  nav: navTexts["en-US"],
  screens: screensTexts["en-US"],
  onboarding: onboardingTexts["en-US"],
  windows: windowsTexts["en-US"],
  languages: languagesTexts["en-US"],
  kit: kitTexts["en-US"],
};

import type { meetingsTexts } from "./meetings";
import type { schedulingTexts } from "./scheduling";
import type { securityTexts } from "./security";
import type { workspaceTexts } from "./workspace";
import type { crmTexts } from "./crm";
import type { desktopTexts } from "./desktop";
import type { overlayTexts } from "./overlay";
import type { notificationTexts } from "./notification";
import type { assistantTexts } from "./assistant";
import type { recordingTexts } from "./recording";
import type { setupTexts } from "./setup";
import type { homeTexts } from "./home";
import type { settingsTexts } from "./settings";

export type CoreTexts = typeof enUS;
export interface ScreenTexts {
  meetings: (typeof meetingsTexts)["en-US"];
  scheduling: (typeof schedulingTexts)["en-US"];
  crm: (typeof crmTexts)["en-US"];
  desktop: (typeof desktopTexts)["en-US"];
  overlay: (typeof overlayTexts)["en-US"];
  notification: (typeof notificationTexts)["en-US"];
  assistant: (typeof assistantTexts)["en-US"];
  recording: (typeof recordingTexts)["en-US"];
  security: (typeof securityTexts)["en-US"];
  workspace: (typeof workspaceTexts)["en-US"];
  setup: (typeof setupTexts)["en-US"];
  home: (typeof homeTexts)["en-US"];
  settings: (typeof settingsTexts)["en-US"];
}
export type ScreenNamespace = keyof ScreenTexts;
export type Texts = CoreTexts & ScreenTexts;
export default enUS;
