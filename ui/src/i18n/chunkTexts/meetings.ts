// Loaded by the screens that read the "meetings" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { meetingsTexts } from "../locales/meetings";

addScreenTexts("meetings", meetingsTexts["en-US"]);
