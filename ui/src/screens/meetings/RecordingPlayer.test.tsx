// @vitest-environment jsdom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { RecordingPlayer } from "./RecordingPlayer";

// The media element's clock as the browser sets it: jsdom plays nothing, so the test moves it.
function at(audio: HTMLAudioElement, seconds: { currentTime?: number; duration?: number }) {
  for (const [key, value] of Object.entries(seconds)) Object.defineProperty(audio, key, { configurable: true, value });
}

describe("the recording player's clock", () => {
  it("shows --:-- until the length is known, then the length, and the end when playback ends after a last update short of it", () => {
    const { container } = render(<RecordingPlayer url="http://127.0.0.1:8791/content/recordings/m.wav" utterances={[]} onTime={() => undefined} />);
    const audio = container.querySelector("audio")!;
    expect(screen.getByTestId("player-duration").textContent).toBe("--:--");
    expect(screen.getByTestId("player-time").textContent).toBe("--:--");
    at(audio, { duration: 12, currentTime: 0 });
    act(() => void fireEvent.loadedMetadata(audio));
    expect(screen.getByTestId("player-duration").textContent).toBe("00:12");
    at(audio, { currentTime: 11.95 });
    act(() => void fireEvent.timeUpdate(audio));
    expect(screen.getByTestId("player-time").textContent).toBe("00:11");
    at(audio, { currentTime: 12 });
    act(() => void fireEvent.ended(audio));
    expect(screen.getByTestId("player-time").textContent).toBe("00:12");
  });
});
