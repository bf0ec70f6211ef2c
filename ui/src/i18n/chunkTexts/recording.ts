// Loaded by the modules that read the "recording" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { recordingTexts } from "../locales/recording";

addScreenTexts("recording", recordingTexts["en-US"]);
