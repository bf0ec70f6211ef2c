// Loaded by the screens that read the "crm" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { crmTexts } from "../locales/crm";

addScreenTexts("crm", crmTexts["en-US"]);
