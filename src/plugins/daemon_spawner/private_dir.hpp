#pragma once
// The data directory holds the daemon's token: folders we create there are the user's alone.

#include <filesystem>

namespace corvane::plugins::daemon_spawner {

// Creates `dir` and its missing ancestors with mode 0700; folders that exist are left as they
// are. Returns false when `dir` is not a folder afterwards.
bool create_private_dirs(const std::filesystem::path& dir);

}  // namespace corvane::plugins::daemon_spawner
