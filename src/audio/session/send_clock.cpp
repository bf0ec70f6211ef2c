#include "audio/session/send_clock.hpp"

namespace corvane::audio {

std::optional<SteadyInstant> send_hold_until(const SendClock& clock, SteadyInstant ready) {
    if (!clock.beat) return std::nullopt;
    const SteadyInstant beat = *clock.beat;
    if (ready >= beat || ready < beat - kSendHoldWindow) return std::nullopt;
    return beat;
}

void frame_sent(SendClock& clock, SteadyInstant ready, SteadyInstant sent) {
    if (!send_hold_until(clock, ready)) {
        // Late, early beyond the window, or the first: the grid starts again from this send.
        clock.beat = sent + kSendPeriod;
        return;
    }
    const SteadyInstant beat = *clock.beat;
    clock.beat = beat - ready > kSendMargin ? beat + kSendPeriod - kSendGive : beat + kSendPeriod;
}

}  // namespace corvane::audio
