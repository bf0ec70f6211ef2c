// Loaded by the screens that read the "scheduling" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { schedulingTexts } from "../locales/scheduling";

addScreenTexts("scheduling", schedulingTexts["en-US"]);
