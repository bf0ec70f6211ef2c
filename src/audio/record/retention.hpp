#pragma once
// Retention of the application log directory: meeting logs, recordings and rotated program
// logs older than seven days are removed at program start.

#include <chrono>
#include <filesystem>
#include <string_view>

namespace corvane::audio {

inline constexpr std::chrono::seconds kArtifactMaxAge{604800};

// "meeting-*.log", "meeting-*.wav" and "hud_*.log" (exact case).
[[nodiscard]] bool is_prunable_artifact_name(std::string_view name);

void prune_stale_artifacts(const std::filesystem::path& log_dir,
                           std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace corvane::audio
