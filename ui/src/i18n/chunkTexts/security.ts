// Loaded by the screens that read the "security" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { securityTexts } from "../locales/security";

addScreenTexts("security", securityTexts["en-US"]);
