// Loaded by the modules that read the "overlay" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { overlayTexts } from "../locales/overlay";

addScreenTexts("overlay", overlayTexts["en-US"]);
