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

const es: Texts = {
  common: commonTexts.es,
  splash: splashTexts.es,
  assistant: assistantTexts.es,
  errorBoundary: errorBoundaryTexts.es,
  status: statusTexts.es,
  bootstrap: bootstrapTexts.es,
  signIn: signInTexts.es,
  shell: shellTexts.es,
  nav: navTexts.es,
  screens: screensTexts.es,
  onboarding: onboardingTexts.es,
  notification: notificationTexts.es,
  windows: windowsTexts.es,
  overlay: overlayTexts.es,
  languages: languagesTexts.es,
  recording: recordingTexts.es,
  desktop: desktopTexts.es,
  meetings: meetingsTexts.es,
  scheduling: schedulingTexts.es,
  kit: kitTexts.es,
  crm: crmTexts.es,
  security: securityTexts.es,
  workspace: workspaceTexts.es,
  setup: setupTexts.es,
  home: homeTexts.es,
  settings: settingsTexts.es,
};

export default es;
