#pragma once

#include <string_view>

namespace corvane::plugins::daemon_spawner {

inline constexpr std::string_view kLogTarget = "corvane_hud_lib::plugins::daemon_spawner";

}  // namespace corvane::plugins::daemon_spawner
