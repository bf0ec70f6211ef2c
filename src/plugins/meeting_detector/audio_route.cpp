#include "plugins/meeting_detector/audio_route.hpp"

#include <algorithm>
#include <array>

namespace corvane::meeting_detector {
namespace {

constexpr std::array<std::string_view, 6> kVirtualNames{
    "ZOOM VoiceEngine", "Microsoft Teams Audio", "Webex Virtual Microphone", "VB-Audio Virtual Cable",
    "CABLE Input",      "Voicemeeter",
};

}  // namespace

Json to_json(const AudioRoute& route) {
    Json j = Json::object();
    j["device_name"] = route.device_name;
    j["is_virtual"] = route.is_virtual;
    return j;
}

bool is_virtual_device_name(std::string_view device_name) {
    return std::any_of(kVirtualNames.begin(), kVirtualNames.end(),
                       [&](std::string_view v) { return device_name.find(v) != std::string_view::npos; });
}

std::optional<AudioRoute> read_default_capture_device(platform::CaptureRoute& route) {
    auto name = route.default_capture_device_name();
    if (!name || name->empty()) return std::nullopt;
    const bool is_virtual = is_virtual_device_name(*name);
    return AudioRoute{std::move(*name), is_virtual};
}

std::optional<AudioRoute> RouteTracker::observe(const std::optional<AudioRoute>& reading) {
    if (!reading || reading->device_name == last_) return std::nullopt;
    last_ = reading->device_name;
    return reading;
}

}  // namespace corvane::meeting_detector
