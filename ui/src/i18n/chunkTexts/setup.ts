// Loaded by the onboarding screens, so their texts come with their chunk.
import { addScreenTexts } from "..";
import { setupTexts } from "../locales/setup";

addScreenTexts("setup", setupTexts["en-US"]);
