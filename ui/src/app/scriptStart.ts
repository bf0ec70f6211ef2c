// Imported first by the entry module, so that this mark is the instant its scripts begin to run.
import { startupMark } from "../lib/startupMarks";

startupMark("script-start");
