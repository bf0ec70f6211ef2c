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

const ptBR: Texts = {
  common: commonTexts["pt-BR"],
  splash: splashTexts["pt-BR"],
  assistant: assistantTexts["pt-BR"],
  errorBoundary: errorBoundaryTexts["pt-BR"],
  status: statusTexts["pt-BR"],
  bootstrap: bootstrapTexts["pt-BR"],
  signIn: signInTexts["pt-BR"],
  shell: shellTexts["pt-BR"],
  nav: navTexts["pt-BR"],
  screens: screensTexts["pt-BR"],
  onboarding: onboardingTexts["pt-BR"],
  notification: notificationTexts["pt-BR"],
  windows: windowsTexts["pt-BR"],
  overlay: overlayTexts["pt-BR"],
  languages: languagesTexts["pt-BR"],
  recording: recordingTexts["pt-BR"],
  desktop: desktopTexts["pt-BR"],
  meetings: meetingsTexts["pt-BR"],
  scheduling: schedulingTexts["pt-BR"],
  kit: kitTexts["pt-BR"],
  crm: crmTexts["pt-BR"],
  security: securityTexts["pt-BR"],
  workspace: workspaceTexts["pt-BR"],
  setup: setupTexts["pt-BR"],
  home: homeTexts["pt-BR"],
  settings: settingsTexts["pt-BR"],
};

export default ptBR;
