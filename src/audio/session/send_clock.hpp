#pragma once
// When a frame goes out. Frames are cut as the microphone's samples arrive, and those arrive
// with the jitter of the device, the sound server and a busy machine: a frame held up is often
// followed by one that is ready early. The service should see a steady 100 ms beat, so frames go
// out on a grid of beats 100 ms apart, each beat counted from the previous beat (never from when
// the previous send happened to finish, which would add every wake-up's delay to the next one).
//
// The grid sits a little after the frames are ready, so that a frame a little late against the
// others still makes its beat: a frame ready before its beat waits for it. A frame that misses
// its beat goes at once and the grid starts again from it; a grid that has fallen further behind
// the frames than that margin comes back towards them by a couple of ms a beat. A frame ready
// long before its beat (a backlog after a reconnection, a source faster than real time) goes at
// once as well: nothing waits behind a clock that has no data.

#include <chrono>
#include <optional>

namespace corvane::audio {

using SteadyInstant = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::milliseconds kSendPeriod{100};
// How far after the frames' readiness the grid is kept: the jitter it absorbs, and the
// latency it adds.
inline constexpr std::chrono::milliseconds kSendMargin{15};
// How much earlier the next beat comes while the grid is more than the margin behind.
inline constexpr std::chrono::milliseconds kSendGive{2};
// How early a frame may be for it to wait for its beat.
inline constexpr std::chrono::milliseconds kSendHoldWindow{40};

struct SendClock {
    std::optional<SteadyInstant> beat;  // of the next frame; none before a session's first
};

// The instant to hold the frame ready at `ready` until, or none to send it at once.
[[nodiscard]] std::optional<SteadyInstant> send_hold_until(const SendClock& clock, SteadyInstant ready);

// The frame ready at `ready` went out at `sent`: the next frame's beat.
void frame_sent(SendClock& clock, SteadyInstant ready, SteadyInstant sent);

}  // namespace corvane::audio
