import { commonTexts } from "./common";
import { splashTexts } from "./splash";
import { assistantTexts } from "./assistant";
import { errorBoundaryTexts } from "./errorBoundary";
import { statusTexts } from "./status";
import { bootstrapTexts } from "./bootstrap";
import { signInTexts } from "./signIn";
import { shellTexts } from "./shell";
import { navTexts } from "./nav";
import { screensTexts } from "./screens";
import { onboardingTexts } from "./onboarding";
import { notificationTexts } from "./notification";
import { windowsTexts } from "./windows";
import { overlayTexts } from "./overlay";
import { languagesTexts } from "./languages";
import { recordingTexts } from "./recording";
import { desktopTexts } from "./desktop";
import { meetingsTexts } from "./meetings";
import { schedulingTexts } from "./scheduling";
import { kitTexts } from "./kit";
import { crmTexts } from "./crm";
import { securityTexts } from "./security";
import { workspaceTexts } from "./workspace";
import { setupTexts } from "./setup";
import { homeTexts } from "./home";
import { settingsTexts } from "./settings";
import type { Texts } from "./en-US";

const de: Texts = {
  common: commonTexts.de,
  splash: splashTexts.de,
  assistant: assistantTexts.de,
  errorBoundary: errorBoundaryTexts.de,
  status: statusTexts.de,
  bootstrap: bootstrapTexts.de,
  signIn: signInTexts.de,
  shell: shellTexts.de,
  nav: navTexts.de,
  screens: screensTexts.de,
  onboarding: onboardingTexts.de,
  notification: notificationTexts.de,
  windows: windowsTexts.de,
  overlay: overlayTexts.de,
  languages: languagesTexts.de,
  recording: recordingTexts.de,
  desktop: desktopTexts.de,
  meetings: meetingsTexts.de,
  scheduling: schedulingTexts.de,
  kit: kitTexts.de,
  crm: crmTexts.de,
  security: securityTexts.de,
  workspace: workspaceTexts.de,
  setup: setupTexts.de,
  home: homeTexts.de,
  settings: settingsTexts.de,
};

export default de;
