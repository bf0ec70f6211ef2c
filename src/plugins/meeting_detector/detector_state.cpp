#include "plugins/meeting_detector/detector_state.hpp"

#include "plugins/meeting_detector/events.hpp"

namespace corvane::meeting_detector {

std::vector<DetectorEvent> apply_pass(DetectorTables& t, const std::vector<MeetingApp>& scan,
                                      const std::function<bool(std::uint32_t)>& engaged) {
    std::vector<DetectorEvent> events;
    std::unordered_set<std::string> scanned;
    for (const auto& app : scan) {
        const auto& key = app.bundle_id;
        scanned.insert(key);
        if (t.known_apps.insert(key).second) events.push_back({events::meeting_app_detected, app});
        if (engaged(app.pid)) {
            t.mic_idle_scans.erase(key);
            if (t.mic_engaged.insert(key).second) events.push_back({events::meeting_app_mic_engaged, app});
        } else if (t.mic_engaged.contains(key)) {
            if (++t.mic_idle_scans[key] >= kPassesToRelease) {
                t.mic_engaged.erase(key);
                t.mic_idle_scans.erase(key);
            }
        }
    }

    const std::vector<std::string> known(t.known_apps.begin(), t.known_apps.end());
    for (const auto& key : known) {
        if (scanned.contains(key)) {
            t.missing_scans.erase(key);
            continue;
        }
        if (++t.missing_scans[key] < kPassesToRelease) continue;
        t.known_apps.erase(key);
        t.missing_scans.erase(key);
        t.mic_engaged.erase(key);
        t.mic_idle_scans.erase(key);
        events.push_back({events::meeting_app_ended, MeetingApp{key, key, 0, std::nullopt}});
    }
    return events;
}

void clear_on_stop(DetectorTables& t) {
    t.known_apps.clear();
    t.missing_scans.clear();
    t.mic_engaged.clear();
}

}  // namespace corvane::meeting_detector
