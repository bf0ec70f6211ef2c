#pragma once
// When a frame goes out. Frames are cut as the microphone's samples arrive, and those arrive in
// bursts: a frame held up by a busy machine is followed by one that is ready early. The service
// should see a steady 100 ms beat, so a frame that is ready a little before its beat waits for
// it. A frame that is late, or ready long before its beat (a backlog, after a reconnection, or a
// source faster than real time), goes at once: nothing waits behind a clock that has no data.

#include <chrono>
#include <optional>

namespace corvane::audio {

using SteadyInstant = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::milliseconds kSendPeriod{100};
// Each beat comes this much early, so that a clock that was pushed late by a late frame comes
// back to the samples' own beat instead of keeping the delay for good.
inline constexpr std::chrono::milliseconds kSendGive{2};
// How early a frame may be for it to wait for its beat.
inline constexpr std::chrono::milliseconds kSendHoldWindow{30};

struct SendClock {
    std::optional<SteadyInstant> last;  // when the previous frame went out
};

// The instant to hold the frame ready at `now` until, or none to send it at once.
[[nodiscard]] std::optional<SteadyInstant> send_hold_until(const SendClock& clock, SteadyInstant now);

}  // namespace corvane::audio
