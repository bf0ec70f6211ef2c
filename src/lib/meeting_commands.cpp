#include "lib/meeting_commands.hpp"

#include "lib/command_error.hpp"
#include "plugins/meeting_detector/meeting_detector.hpp"

namespace corvane::lib {
namespace {

namespace md = meeting_detector;

shell::Reply detection_error(const Error& e) {
    return std::unexpected(serialize_command_error({e.message(), CommandErrorKind::MeetingDetection}));
}

shell::Reply unavailable() {
    return detection_error(Error("meeting detection is not available in this build"));
}

}  // namespace

shell::Reply start_meeting_detection(const shell::Invocation&, shell::App& app) {
    auto detector = app.state<md::MeetingDetector>();
    if (!detector) return unavailable();
    auto started = detector->start([&app](std::string_view event, const Json& payload) { app.emit(event, payload); });
    if (!started) return detection_error(started.error());
    return Json(nullptr);
}

shell::Reply stop_meeting_detection(const shell::Invocation&, shell::App& app) {
    auto detector = app.state<md::MeetingDetector>();
    if (!detector) return unavailable();
    if (auto stopped = detector->stop(); !stopped) return detection_error(stopped.error());
    return Json(nullptr);
}

shell::Reply get_active_meeting_apps(const shell::Invocation&, shell::App& app) {
    Json list = Json::array();
    if (auto detector = app.state<md::MeetingDetector>()) {
        for (const auto& m : detector->active_meeting_apps()) list.push_back(md::to_json(m));
    }
    return list;
}

}  // namespace corvane::lib
