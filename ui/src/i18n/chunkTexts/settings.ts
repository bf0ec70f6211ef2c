// Loaded by the screens that read the "settings" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { settingsTexts } from "../locales/settings";

addScreenTexts("settings", settingsTexts["en-US"]);
