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

const fr: Texts = {
  common: commonTexts.fr,
  splash: splashTexts.fr,
  assistant: assistantTexts.fr,
  errorBoundary: errorBoundaryTexts.fr,
  status: statusTexts.fr,
  bootstrap: bootstrapTexts.fr,
  signIn: signInTexts.fr,
  shell: shellTexts.fr,
  nav: navTexts.fr,
  screens: screensTexts.fr,
  onboarding: onboardingTexts.fr,
  notification: notificationTexts.fr,
  windows: windowsTexts.fr,
  overlay: overlayTexts.fr,
  languages: languagesTexts.fr,
  recording: recordingTexts.fr,
  desktop: desktopTexts.fr,
  meetings: meetingsTexts.fr,
  scheduling: schedulingTexts.fr,
  kit: kitTexts.fr,
  crm: crmTexts.fr,
  security: securityTexts.fr,
  workspace: workspaceTexts.fr,
  setup: setupTexts.fr,
  home: homeTexts.fr,
  settings: settingsTexts.fr,
};

export default fr;
