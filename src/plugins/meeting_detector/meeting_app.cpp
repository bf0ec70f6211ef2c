#include "plugins/meeting_detector/meeting_app.hpp"

namespace corvane::meeting_detector {

Json to_json(const MeetingApp& app) {
    Json j = Json::object();
    j["app"] = app.app;
    j["bundle_id"] = app.bundle_id;
    j["pid"] = app.pid;
    j["url"] = app.url ? Json(*app.url) : Json(nullptr);
    return j;
}

}  // namespace corvane::meeting_detector
