#pragma once
// The folder an installed program owns: the program, its resources, and a marker file that the
// package writes there. Updates and repairs replace only such a folder, whole, so they never
// touch a file that is not the program's own (a build folder, or a folder of programs such as
// ~/.local/bin).

#include <filesystem>
#include <string_view>

#include "common/error.hpp"

namespace corvane::plugins::daemon_spawner {

// The marker's name, at the top of the folder and of every package; its first line is the
// package name.
inline constexpr std::string_view kInstallationMarker = "corvane-hud.installation";
inline constexpr std::string_view kInstallationMarkerText = "corvane-hud\n";

// Whether `dir` is a folder (not a link to one) holding the marker as a plain file whose first
// line is the package name.
[[nodiscard]] bool is_installation(const std::filesystem::path& dir);

// Refuses every folder an update or a repair must not replace: one the system's package manager
// owns, or one that is not an installation of the program's own. The message is the text the
// page shows.
[[nodiscard]] Result<void> check_replaceable(const std::filesystem::path& dir);

}  // namespace corvane::plugins::daemon_spawner
