#include "plugins/daemon_spawner/daemon_binary.hpp"

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "common/text.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

namespace fs = std::filesystem;

}  // namespace

bool metadata_readable(const fs::path& p) {
    std::error_code ec;
    (void)fs::status(p, ec);
    return !ec;
}

std::optional<fs::path> find_daemon_binary(const BinarySearch& where) {
    std::vector<fs::path> candidates;
    if (where.exe_dir) {
        candidates.push_back(*where.exe_dir / kDaemonTripleName);
        candidates.push_back(*where.exe_dir / kDaemonName);
    }
    if (where.dev_source_dir) candidates.push_back(*where.dev_source_dir / "binaries" / kDaemonTripleName);
    if (where.home) candidates.push_back(*where.home / ".corvane" / "bin" / kDaemonName);
    candidates.push_back(where.last_resort);
    for (const auto& c : candidates) {
        if (metadata_readable(c)) return c;
    }
    return std::nullopt;
}

std::optional<fs::path> running_exe_dir() {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return std::nullopt;
    return exe.parent_path();
}

std::optional<fs::path> resource_dir(const std::optional<fs::path>& exe_dir) {
    if (!exe_dir) return std::nullopt;
    if (exe_dir->filename() == "bin" && exe_dir->has_parent_path()) {
        auto installed = exe_dir->parent_path() / "lib" / "corvane-hud";
        if (metadata_readable(installed)) return installed;
    }
    return exe_dir;
}

std::optional<fs::path> dev_source_dir() {
#ifdef CORVANE_DEV_SOURCE_DIR
    return fs::path(CORVANE_DEV_SOURCE_DIR);
#else
    return std::nullopt;
#endif
}

std::optional<fs::path> home_dir() {
    std::string value;
    if (text::env_utf8("HOME", value) && !value.empty()) return fs::path(value);
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr || found->pw_dir == nullptr) {
        return std::nullopt;
    }
    std::string dir = found->pw_dir;
    if (dir.empty() || !text::is_valid_utf8(dir)) return std::nullopt;
    return fs::path(dir);
}

}  // namespace corvane::plugins::daemon_spawner
