#pragma once
// Names of the events the native side emits to the pages, and of the one it listens for.

#include <string_view>

namespace corvane::lib::events {

inline constexpr std::string_view deep_link_received = "deep-link-received";
inline constexpr std::string_view audio_event = "audio_event";
inline constexpr std::string_view daemon_repair_needed = "daemon-repair-needed";
inline constexpr std::string_view meeting_app_detected = "meeting-app-detected";
inline constexpr std::string_view meeting_app_mic_engaged = "meeting-app-mic-engaged";
inline constexpr std::string_view meeting_app_ended = "meeting-app-ended";
inline constexpr std::string_view audio_route_changed = "audio-route-changed";

// Listened for: log records from the web application.
inline constexpr std::string_view hud_log = "hud:log";

}  // namespace corvane::lib::events
