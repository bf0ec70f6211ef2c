#pragma once
// The shell's per-application folders on this platform.

#include <filesystem>

#include "common/error.hpp"

namespace corvane::shell {

// $XDG_DATA_HOME (default ~/.local/share) / <identifier>
[[nodiscard]] Result<std::filesystem::path> app_data_dir();
// app_data_dir() / "logs": program log, meeting logs and recordings.
[[nodiscard]] Result<std::filesystem::path> app_log_dir();
// $XDG_CONFIG_HOME (default ~/.config) / <identifier>: the key-value store and window state.
[[nodiscard]] Result<std::filesystem::path> app_config_dir();
// $XDG_CACHE_HOME (default ~/.cache) / <identifier>
[[nodiscard]] Result<std::filesystem::path> app_cache_dir();

}  // namespace corvane::shell
