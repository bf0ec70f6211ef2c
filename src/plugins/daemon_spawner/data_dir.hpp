#pragma once
// Where the program and its daemon share their files.

#include <filesystem>

namespace corvane::plugins::daemon_spawner {

// `CORVANE_DATA_DIR` when set, valid UTF-8 and not blank (trimmed); else ".corvane" in the
// home folder (`HOME`); else the relative ".corvane". Computed afresh on every call.
[[nodiscard]] std::filesystem::path data_dir();

[[nodiscard]] std::filesystem::path ipc_token_path();
[[nodiscard]] std::filesystem::path daemon_health_path();
[[nodiscard]] std::filesystem::path daemon_log_path();

}  // namespace corvane::plugins::daemon_spawner
