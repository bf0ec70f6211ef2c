// Loaded by the home screen, so its texts come with its chunk.
import { addScreenTexts } from "..";
import { homeTexts } from "../locales/home";

addScreenTexts("home", homeTexts["en-US"]);
