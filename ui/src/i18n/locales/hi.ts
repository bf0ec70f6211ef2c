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

const hi: Texts = {
  common: commonTexts.hi,
  splash: splashTexts.hi,
  assistant: assistantTexts.hi,
  errorBoundary: errorBoundaryTexts.hi,
  status: statusTexts.hi,
  bootstrap: bootstrapTexts.hi,
  signIn: signInTexts.hi,
  shell: shellTexts.hi,
  nav: navTexts.hi,
  screens: screensTexts.hi,
  onboarding: onboardingTexts.hi,
  notification: notificationTexts.hi,
  windows: windowsTexts.hi,
  overlay: overlayTexts.hi,
  languages: languagesTexts.hi,
  recording: recordingTexts.hi,
  desktop: desktopTexts.hi,
  meetings: meetingsTexts.hi,
  scheduling: schedulingTexts.hi,
  kit: kitTexts.hi,
  crm: crmTexts.hi,
  security: securityTexts.hi,
  workspace: workspaceTexts.hi,
  setup: setupTexts.hi,
  home: homeTexts.hi,
  settings: settingsTexts.hi,
};

export default hi;
