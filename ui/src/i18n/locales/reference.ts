// The whole reference tree: the page's texts and those that come with a chunk, for the language checks and for a
// reader that wants every key at once.
import enUS, { type Texts } from "./en-US";
import { meetingsTexts } from "./meetings";
import { schedulingTexts } from "./scheduling";
import { crmTexts } from "./crm";
import { desktopTexts } from "./desktop";
import { overlayTexts } from "./overlay";
import { notificationTexts } from "./notification";
import { assistantTexts } from "./assistant";
import { recordingTexts } from "./recording";
import { securityTexts } from "./security";
import { workspaceTexts } from "./workspace";
import { setupTexts } from "./setup";
import { homeTexts } from "./home";
import { settingsTexts } from "./settings";

const reference: Texts = {
  ...enUS,
  meetings: meetingsTexts["en-US"],
  scheduling: schedulingTexts["en-US"],
  crm: crmTexts["en-US"],
  desktop: desktopTexts["en-US"],
  overlay: overlayTexts["en-US"],
  notification: notificationTexts["en-US"],
  assistant: assistantTexts["en-US"],
  recording: recordingTexts["en-US"],
  security: securityTexts["en-US"],
  workspace: workspaceTexts["en-US"],
  setup: setupTexts["en-US"],
  home: homeTexts["en-US"],
  settings: settingsTexts["en-US"],
};

export default reference;
