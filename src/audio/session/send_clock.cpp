#include "audio/session/send_clock.hpp"

namespace corvane::audio {

std::optional<SteadyInstant> send_hold_until(const SendClock& clock, SteadyInstant now) {
    if (!clock.last) return std::nullopt;
    const SteadyInstant beat = *clock.last + kSendPeriod - kSendGive;
    if (now >= beat || now < beat - kSendHoldWindow) return std::nullopt;
    return beat;
}

}  // namespace corvane::audio
