#pragma once
// Names of the events the meeting detector emits to the pages. They live with the detector, which
// the program's library links, so that the detector needs nothing from that library; the
// library's list of every event name takes them from here.

#include <string_view>

namespace corvane::meeting_detector::events {

inline constexpr std::string_view meeting_app_detected = "meeting-app-detected";
inline constexpr std::string_view meeting_app_mic_engaged = "meeting-app-mic-engaged";
inline constexpr std::string_view meeting_app_ended = "meeting-app-ended";
inline constexpr std::string_view audio_route_changed = "audio-route-changed";

}  // namespace corvane::meeting_detector::events
