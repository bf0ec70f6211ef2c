#pragma once
// Log targets of the command layer and start-up.

#include <string_view>

namespace corvane::lib {

inline constexpr std::string_view kLogTarget = "corvane_hud_lib";

}  // namespace corvane::lib
