#pragma once
// One look at what meeting software is running now: native meeting applications with a
// process, the foreground browser when its address bar shows a meeting, and, while a virtual
// meeting microphone is the default input, every running browser.

#include <chrono>
#include <vector>

#include "platform/address_bar.hpp"
#include "platform/capture_route.hpp"
#include "platform/foreground_window.hpp"
#include "platform/process_snapshot.hpp"
#include "plugins/meeting_detector/meeting_app.hpp"

namespace corvane::meeting_detector {

struct ScanSources {
    platform::ProcessSnapshot* processes = nullptr;
    platform::ForegroundWindows* foreground = nullptr;
    platform::AddressBarReader* address_bar = nullptr;  // none: address bars are never read
    platform::CaptureRoute* capture_route = nullptr;
    std::chrono::milliseconds address_bar_wait{1500};
};

// In process order, at most one record per table row (from the first process that yields one).
// Never fails: whatever cannot be read gives fewer records.
[[nodiscard]] std::vector<MeetingApp> scan_meeting_apps(const ScanSources& sources);

}  // namespace corvane::meeting_detector
