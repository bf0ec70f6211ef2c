// The reference texts: every other language has exactly these keys. Each feature's texts are a
// file of their own with all six languages; a language's tree takes its own from each.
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

const enUS = {
  common: commonTexts["en-US"],
  splash: splashTexts["en-US"],
  assistant: assistantTexts["en-US"],
  errorBoundary: errorBoundaryTexts["en-US"],
  status: statusTexts["en-US"],
  bootstrap: bootstrapTexts["en-US"],
  signIn: signInTexts["en-US"],
  shell: shellTexts["en-US"],
  nav: navTexts["en-US"],
  screens: screensTexts["en-US"],
  onboarding: onboardingTexts["en-US"],
  notification: notificationTexts["en-US"],
  windows: windowsTexts["en-US"],
  overlay: overlayTexts["en-US"],
  languages: languagesTexts["en-US"],
  recording: recordingTexts["en-US"],
  desktop: desktopTexts["en-US"],
  meetings: meetingsTexts["en-US"],
  scheduling: schedulingTexts["en-US"],
  kit: kitTexts["en-US"],
  crm: crmTexts["en-US"],
};

export type Texts = typeof enUS;
export default enUS;
