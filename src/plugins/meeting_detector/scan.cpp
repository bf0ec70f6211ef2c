#include "plugins/meeting_detector/scan.hpp"

#include <algorithm>

#include "plugins/meeting_detector/app_table.hpp"
#include "plugins/meeting_detector/audio_route.hpp"
#include "plugins/meeting_detector/url_classifier.hpp"

namespace corvane::meeting_detector {
namespace {

MeetingApp record(const AppRow& row, std::uint32_t pid) {
    return MeetingApp{std::string(row.display_name), std::string(row.executable), pid, std::nullopt};
}

// The foreground browser: a record when its address bar shows a meeting, or shows anything at
// all while a virtual meeting microphone is the default input.
std::optional<MeetingApp> foreground_browser(const ScanSources& sources, const AppRow& row,
                                             const platform::ForegroundWindow& fg, bool virtual_input) {
    std::optional<std::string> text;
    if (sources.address_bar != nullptr) {
        const bool is_firefox = row.executable == "firefox.exe";
        text = sources.address_bar->read({fg.pid, fg.window, is_firefox}, sources.address_bar_wait);
        if (text && text->empty()) text.reset();
    }
    if (!text) {
        if (virtual_input) return record(row, fg.pid);
        return std::nullopt;
    }
    const auto match = classify_meeting_url(*text);
    if (!match) {
        if (virtual_input) return record(row, fg.pid);
        return std::nullopt;
    }
    if (!match->is_meeting && !virtual_input) return std::nullopt;
    return MeetingApp{match->provider, std::string(row.executable), fg.pid, std::move(*text)};
}

}  // namespace

std::vector<MeetingApp> scan_meeting_apps(const ScanSources& sources) {
    std::vector<MeetingApp> found;
    if (sources.processes == nullptr) return found;

    bool virtual_input = false;
    if (sources.capture_route != nullptr) {
        if (auto route = read_default_capture_device(*sources.capture_route)) virtual_input = route->is_virtual;
    }
    platform::ForegroundWindow fg;
    if (sources.foreground != nullptr) fg = sources.foreground->foreground();

    auto processes = sources.processes->snapshot();
    if (!processes) return found;

    for (const auto& process : *processes) {
        for (const auto& row : app_table()) {
            if (!row_matches(row, process.name)) continue;
            const bool recorded = std::any_of(found.begin(), found.end(), [&](const MeetingApp& m) {
                return ascii_iequal(m.bundle_id, row.executable);
            });
            if (recorded) continue;
            if (!row.browser) {
                found.push_back(record(row, process.pid));
            } else if (fg.pid != 0 && process.pid == fg.pid) {
                if (auto m = foreground_browser(sources, row, fg, virtual_input)) found.push_back(std::move(*m));
            } else if (virtual_input) {
                found.push_back(record(row, process.pid));
            }
        }
    }
    return found;
}

}  // namespace corvane::meeting_detector
