#pragma once
// Every log target of the audio module, named after the module paths the log filter knows.
// The loopback keeps its original platform's path: filters written for it still apply.

#include <string_view>

namespace corvane::audio {

inline constexpr std::string_view kAudioTarget = "corvane_hud_lib::audio";
inline constexpr std::string_view kMicTarget = "corvane_hud_lib::audio::mic";
inline constexpr std::string_view kLoopbackTarget = "corvane_hud_lib::audio::loopback::windows";
inline constexpr std::string_view kProcessorTarget = "corvane_hud_lib::audio::processor";
inline constexpr std::string_view kMeetingLogTarget = "corvane_hud_lib::audio::meeting_log";

}  // namespace corvane::audio
