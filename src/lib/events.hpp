#pragma once
// Names of the events the native side emits to the pages, and of the one it listens for.

#include <string_view>

#include "plugins/meeting_detector/events.hpp"

namespace corvane::lib::events {

inline constexpr std::string_view deep_link_received = "deep-link-received";
inline constexpr std::string_view audio_event = "audio_event";
inline constexpr std::string_view daemon_repair_needed = "daemon-repair-needed";
using meeting_detector::events::audio_route_changed;
using meeting_detector::events::meeting_app_detected;
using meeting_detector::events::meeting_app_ended;
using meeting_detector::events::meeting_app_mic_engaged;

// Listened for: log records from the web application.
inline constexpr std::string_view hud_log = "hud:log";

}  // namespace corvane::lib::events
