#pragma once
// Scripted sources for the scan and the detector.

#include <memory>

#include "platform/fake/fake_meeting_sources.hpp"
#include "plugins/meeting_detector/meeting_detector.hpp"
#include "plugins/meeting_detector/scan.hpp"

namespace corvane::meeting_detector {

struct Sources {
    std::shared_ptr<platform::fake::FakeProcesses> processes = std::make_shared<platform::fake::FakeProcesses>();
    std::shared_ptr<platform::fake::FakeForeground> foreground = std::make_shared<platform::fake::FakeForeground>();
    std::shared_ptr<platform::fake::FakeAddressBar> address_bar = std::make_shared<platform::fake::FakeAddressBar>();
    std::shared_ptr<platform::fake::FakeCaptureRoute> route = std::make_shared<platform::fake::FakeCaptureRoute>();

    [[nodiscard]] ScanSources scan_sources(std::chrono::milliseconds wait = std::chrono::seconds(5)) const {
        return ScanSources{processes.get(), foreground.get(), address_bar.get(), route.get(), wait};
    }

    [[nodiscard]] DetectorServices services(DetectorTimings timings) const {
        DetectorServices s;
        s.processes = processes;
        s.foreground = foreground;
        s.address_bar = address_bar;
        s.capture_route = route;
        s.timings = timings;
        return s;
    }

    void run(std::vector<platform::ProcessEntry> list) const { processes->set(std::move(list)); }
};

}  // namespace corvane::meeting_detector
