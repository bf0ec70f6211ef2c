#pragma once
// Log targets of the capture session, named after the module paths the log filter knows.

#include <string_view>

namespace corvane::audio {

inline constexpr std::string_view kAudioTarget = "corvane_hud_lib::audio";
inline constexpr std::string_view kMicTarget = "corvane_hud_lib::audio::mic";
inline constexpr std::string_view kMeetingLogTarget = "corvane_hud_lib::audio::meeting_log";

}  // namespace corvane::audio
