// Loaded by the modules that read the "assistant" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { assistantTexts } from "../locales/assistant";

addScreenTexts("assistant", assistantTexts["en-US"]);
