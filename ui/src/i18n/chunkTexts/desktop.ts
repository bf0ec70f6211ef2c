// Loaded by the desktop integration's modules, so its texts come with their chunk.
import { addScreenTexts } from "..";
import { desktopTexts } from "../locales/desktop";

addScreenTexts("desktop", desktopTexts["en-US"]);
