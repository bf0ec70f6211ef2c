#pragma once
// The detector's tables, and the rules of one detection pass over them.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "plugins/meeting_detector/meeting_app.hpp"

namespace corvane::meeting_detector {

// Passes a key may be missing from the scan (or engaged without capturing) before it ends.
inline constexpr std::uint32_t kPassesToRelease = 3;

struct DetectorTables {
    std::unordered_set<std::string> known_apps;  // announced as detected, not yet ended
    std::unordered_map<std::string, std::uint32_t> missing_scans;
    std::unordered_set<std::string> mic_engaged;  // announced as engaged, not yet released
    std::unordered_map<std::string, std::uint32_t> mic_idle_scans;
};

struct DetectorEvent {
    std::string_view name;  // one of the meeting event names
    MeetingApp app;
    friend bool operator==(const DetectorEvent&, const DetectorEvent&) = default;
};

// Applies one scan to the tables and returns the events it gives, in the order they arise.
// `engaged` tells whether a process holds a running capture stream.
[[nodiscard]] std::vector<DetectorEvent> apply_pass(DetectorTables& tables, const std::vector<MeetingApp>& scan,
                                                    const std::function<bool(std::uint32_t pid)>& engaged);

// What stopping leaves: nothing known, missing or engaged. Idle counts may stay: an entry is
// dropped before it counts again, the next time its key is found engaged.
void clear_on_stop(DetectorTables& tables);

// The tables and the detection flags behind one lock. A holder that leaves by an exception
// poisons the lock; the commands then refuse to run, while the threads go on using the state.
class DetectorState {
public:
    class Guard {
    public:
        explicit Guard(DetectorState& state) : state_(state), lock(state.mu_), exceptions_(std::uncaught_exceptions()) {}
        ~Guard() {
            if (std::uncaught_exceptions() > exceptions_) state_.poisoned_ = true;
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        [[nodiscard]] bool poisoned() const { return state_.poisoned_; }

    private:
        DetectorState& state_;

    public:
        std::unique_lock<std::mutex> lock;

    private:
        int exceptions_;
    };

    [[nodiscard]] Guard guard() { return Guard(*this); }

    // Guarded by the lock.
    DetectorTables tables;
    bool running = false;
    // Bumped by every start and stop; a thread whose generation is not the current one ends, so
    // a quick stop and start never leaves two detectors side by side.
    std::uint64_t generation = 0;
    // Woken when `running` or `generation` change, so that sleeping threads notice at once.
    std::condition_variable changed;

    // With the lock held: whether a thread started in `gen` should go on.
    [[nodiscard]] bool current(std::uint64_t gen) const { return running && generation == gen; }

private:
    std::mutex mu_;
    bool poisoned_ = false;
};

}  // namespace corvane::meeting_detector
