// Loaded by the screens that read the "workspace" texts, so the texts come with their chunk.
import { addScreenTexts } from "..";
import { workspaceTexts } from "../locales/workspace";

addScreenTexts("workspace", workspaceTexts["en-US"]);
