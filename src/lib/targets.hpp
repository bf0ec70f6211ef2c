#pragma once
// Log targets of the command layer and start-up.

#include <string_view>

namespace corvane::lib {

inline constexpr std::string_view kLogTarget = "corvane_hud_lib";
// The device commands log where the audio module does.
inline constexpr std::string_view kAudioLogTarget = "corvane_hud_lib::audio";

}  // namespace corvane::lib
