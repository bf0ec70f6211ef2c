#pragma once
// When the windows hidden at start load their pages. Their pages and their web process compete
// with the shown page for the processor, so they wait until that page has put its first content
// on screen and its application has committed its first screen. A shown page that finishes
// loading but never paints (or paints nothing contentful) lets them through a grace period later,
// and a shown page that never loads at all a fixed time after start; a shown window that goes
// away lets them through at once.

#include <chrono>

namespace corvane::shell {

class HiddenLoadGate {
public:
    using Clock = std::chrono::steady_clock;

    struct Timing {
        std::chrono::milliseconds after_load;  // from the shown page's load to the hidden ones'
        std::chrono::milliseconds at_most;     // from start, whatever the shown page does
    };

    HiddenLoadGate(Timing timing, Clock::time_point start);

    void shown_loaded(Clock::time_point now);
    void shown_painted() { open_ = true; }
    void shown_closed() { open_ = true; }

    [[nodiscard]] bool is_open(Clock::time_point now) const { return open_ || now >= deadline_; }
    // How long until the gate opens by itself; zero once it is open.
    [[nodiscard]] std::chrono::milliseconds remaining(Clock::time_point now) const;

private:
    Timing timing_;
    Clock::time_point deadline_;
    bool open_ = false;
};

}  // namespace corvane::shell
