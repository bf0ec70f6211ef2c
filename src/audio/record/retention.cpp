#include "audio/record/retention.hpp"

#include "audio/log_targets.hpp"
#include "common/log.hpp"
#include "common/text.hpp"

namespace corvane::audio {
namespace fs = std::filesystem;

bool is_prunable_artifact_name(std::string_view name) {
    if (name.starts_with("meeting-")) return name.ends_with(".log") || name.ends_with(".wav");
    if (name.starts_with("hud_")) return name.ends_with(".log");
    return false;
}

void prune_stale_artifacts(const fs::path& log_dir, std::chrono::system_clock::time_point now) {
    const auto epoch = std::chrono::system_clock::time_point{};
    const auto cutoff = now - epoch > kArtifactMaxAge ? now - kArtifactMaxAge : epoch;
    std::error_code ec;
    fs::directory_iterator it(log_dir, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const auto name = it->path().filename().string();
        if (!text::is_valid_utf8(name) || !is_prunable_artifact_name(name)) continue;
        std::error_code tec;
        const auto mtime = it->last_write_time(tec);
        if (tec) continue;
        if (std::chrono::file_clock::to_sys(mtime) >= cutoff) continue;
        std::error_code rec;
        if (!fs::remove(it->path(), rec) || rec) {
            log::warn(kMeetingLogTarget, "[meeting_log] failed to prune stale debug artifact {}: {}", name,
                      rec ? rec.message() : std::string("not found"));
        }
    }
}

}  // namespace corvane::audio
