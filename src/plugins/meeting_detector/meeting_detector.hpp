#pragma once
// Meeting detection while the web application wants it: a detector thread that scans every few
// seconds and announces meeting software starting, taking the microphone and ending, and a
// watcher thread that announces changes of the default capture device.

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "common/json.hpp"
#include "platform/address_bar.hpp"
#include "platform/capture_route.hpp"
#include "platform/foreground_window.hpp"
#include "platform/process_snapshot.hpp"
#include "plugins/meeting_detector/detector_state.hpp"
#include "plugins/meeting_detector/meeting_app.hpp"

namespace corvane::meeting_detector {

inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";

struct DetectorTimings {
    std::chrono::milliseconds scan_period{3000};   // pause after each detection pass
    std::chrono::milliseconds route_period{2000};  // pause after each reading of the default device
    // How long a pass waits for the foreground browser's address bar.
    std::chrono::milliseconds address_bar_wait{1500};
    // The same for `get_active_meeting_apps`, which holds up the main thread while it waits.
    std::chrono::milliseconds query_address_bar_wait{750};
};

// Starts `body` on a plain thread of its own; fails when the system cannot create one.
using ThreadSpawner = std::function<Result<void>(std::function<void()> body)>;
[[nodiscard]] Result<void> spawn_detached(std::function<void()> body);

struct DetectorServices {
    std::shared_ptr<platform::ProcessSnapshot> processes;
    std::shared_ptr<platform::ForegroundWindows> foreground;
    std::shared_ptr<platform::AddressBarReader> address_bar;
    std::shared_ptr<platform::CaptureRoute> capture_route;
    DetectorTimings timings;
    ThreadSpawner spawn = spawn_detached;
};

// The installed platform backends with the standard periods.
[[nodiscard]] DetectorServices platform_detector_services();

// Hands one event to every window; called from the detection threads, must not wait.
using Emitter = std::function<void(std::string_view event, const Json& payload)>;

class MeetingDetector {
public:
    explicit MeetingDetector(DetectorServices services);
    // Stops detection and waits (boundedly) for both threads, so that no event is emitted
    // through an emitter whose target is going away.
    ~MeetingDetector();
    MeetingDetector(const MeetingDetector&) = delete;
    MeetingDetector& operator=(const MeetingDetector&) = delete;

    // Starts both threads unless detection already runs. Fails with `kPoisonedLock`, or with
    // "failed to spawn thread: ..." (detection is then stopped again).
    [[nodiscard]] Result<void> start(Emitter emit);
    // Fails only with `kPoisonedLock`. Once it returns, no event of the stopped threads follows.
    [[nodiscard]] Result<void> stop();
    // One scan, in scan order; the address bar is waited for at most `query_address_bar_wait`.
    [[nodiscard]] std::vector<MeetingApp> active_meeting_apps();

    [[nodiscard]] DetectorState& state();

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace corvane::meeting_detector
