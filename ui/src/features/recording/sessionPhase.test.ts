import { describe, expect, it } from "vitest";
import { IDLE, stepPhase, type PhaseAction, type PhaseEvent, type PhaseState } from "./sessionPhase";

const wanted = (phase: PhaseState["phase"]): PhaseState => ({ phase, stopWanted: true });
const plain = (phase: PhaseState["phase"]): PhaseState => ({ phase, stopWanted: false });

describe("the recording's phase", () => {
  it.each<[string, PhaseState, PhaseEvent, PhaseState, PhaseAction]>([
    ["a start from idle begins a capture", IDLE, "start", plain("starting"), "start"],
    ["a stop with nothing running does nothing", IDLE, "stop", IDLE, "none"],
    ["a second start while starting does nothing", plain("starting"), "start", plain("starting"), "none"],
    ["a stop while starting calls the start off", plain("starting"), "stop", wanted("starting"), "cancel"],
    ["another stop while starting joins the first", wanted("starting"), "stop", wanted("starting"), "wait"],
    ["the capture answering starts the recording", plain("starting"), "started", plain("recording"), "none"],
    ["the capture answering after a stop stops it at once", wanted("starting"), "started", plain("stopping"), "stop"],
    ["a start that fails on its own is shown", plain("starting"), "startFailed", IDLE, "failed"],
    ["a start called off by the stop ends quietly", wanted("starting"), "startFailed", IDLE, "quiet"],
    ["a stop while recording runs the stop", plain("recording"), "stop", plain("stopping"), "stop"],
    ["a start while recording does nothing", plain("recording"), "start", plain("recording"), "none"],
    ["a stop while stopping joins the running one", plain("stopping"), "stop", plain("stopping"), "wait"],
    ["a start while stopping does nothing", plain("stopping"), "start", plain("stopping"), "none"],
    ["the stop's end is idle", plain("stopping"), "stopped", IDLE, "none"],
  ])("%s", (_name, before, event, after, action) => {
    expect(stepPhase(before, event)).toEqual({ state: after, action });
  });
});
