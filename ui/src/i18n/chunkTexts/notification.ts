// Loaded by the modules that read the "notification" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { notificationTexts } from "../locales/notification";

addScreenTexts("notification", notificationTexts["en-US"]);
