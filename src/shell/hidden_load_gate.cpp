#include "shell/hidden_load_gate.hpp"

#include <algorithm>

namespace corvane::shell {

HiddenLoadGate::HiddenLoadGate(Timing timing, Clock::time_point start)
    : timing_(timing), deadline_(start + timing.at_most) {}

void HiddenLoadGate::shown_loaded(Clock::time_point now) { deadline_ = std::min(deadline_, now + timing_.after_load); }

std::chrono::milliseconds HiddenLoadGate::remaining(Clock::time_point now) const {
    if (is_open(now)) return std::chrono::milliseconds{0};
    // Rounded up, so that a timer set for it never fires before the deadline.
    return std::chrono::ceil<std::chrono::milliseconds>(deadline_ - now);
}

}  // namespace corvane::shell
