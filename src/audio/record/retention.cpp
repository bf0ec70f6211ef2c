#include "audio/record/retention.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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
    DIR* dir = ::opendir(log_dir.c_str());
    if (dir == nullptr) return;
    const int dir_fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!text::is_valid_utf8(name) || !is_prunable_artifact_name(name)) continue;
        // The entry's own time: a link is judged by when the link was made, not by its target,
        // and a link whose target is gone can still be pruned. An entry whose details cannot be
        // read is left alone and the listing goes on.
        struct stat st{};
        if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const auto mtime = std::chrono::system_clock::time_point{} + std::chrono::seconds(st.st_mtim.tv_sec) +
                           std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::nanoseconds(st.st_mtim.tv_nsec));
        if (mtime >= cutoff) continue;
        if (::unlinkat(dir_fd, entry->d_name, 0) != 0) {
            log::warn(kMeetingLogTarget, "[meeting_log] failed to prune stale debug artifact {}: {}", name,
                      std::error_code(errno, std::generic_category()).message());
        }
    }
    ::closedir(dir);
}

}  // namespace corvane::audio
