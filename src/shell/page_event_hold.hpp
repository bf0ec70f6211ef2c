#pragma once
// Events addressed to one window that its page is not ready for yet. A window's page learns some
// state only from events sent to it ("pill:recording-state", "hud:visibility-changed"), and keeps
// none it could ask for; one sent before the page listens (its view not made yet, its document
// still loading, its scripts not run) would be lost for good. So an event for a window waits here
// until the window's current page has listened for that name once; from then on, events of that
// name go to the page at once, listened for or not, as they always did.
//
// A new document starts with nothing listened for. What is held stays held across it: it was
// never delivered to any page. The hold is bounded by count, by payload bytes and by age: beyond
// the first two the oldest events go first, since the newest carry the latest state; and an
// event older than the age limit is no longer news (a page that listens only once the user opens
// a screen must not act on a request made long before).

#include <chrono>
#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::shell {

class PageEventHold {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::size_t events = 64;
        std::size_t bytes = 4u << 20;  // payload text; a transcript sync can be large
        // A page that starts late on a busy machine: the hidden windows load at most 30 s after
        // start, and a page may take another ten or so to run its scripts.
        std::chrono::milliseconds age{60000};
    };
    struct Event {
        std::string name;
        std::string payload_json;
        Clock::time_point at;
    };

    PageEventHold() = default;
    explicit PageEventHold(Limits limits) : limits_(limits) {}

    // True when an event of `name` goes to the page now; otherwise it is held.
    // Copies the payload only when it holds it: most events go straight through.
    [[nodiscard]] bool offer(const std::string& name, const std::string& payload_json, Clock::time_point now);

    // The page listens for `name`: the events of that name that were held, oldest first, to be
    // delivered now (only on the page's first listen of it).
    [[nodiscard]] std::vector<Event> page_listens(std::string_view name, Clock::time_point now);

    // Whether the current page has listened for `name`.
    [[nodiscard]] bool page_has_listened(std::string_view name) const { return listened_.contains(name); }

    // The window shows a new document (a load, a reload, a web process that ended).
    void page_replaced() { listened_.clear(); }

    [[nodiscard]] std::size_t held() const { return held_.size(); }
    [[nodiscard]] std::size_t held_bytes() const { return bytes_; }
    // Events dropped to keep within the limits, since this hold was made.
    [[nodiscard]] std::size_t dropped() const { return dropped_; }

private:
    void drop_front();
    void drop_expired(Clock::time_point now);

    Limits limits_;
    std::set<std::string, std::less<>> listened_;
    std::deque<Event> held_;  // oldest first
    std::size_t bytes_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace corvane::shell
