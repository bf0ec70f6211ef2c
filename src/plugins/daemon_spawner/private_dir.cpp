#include "plugins/daemon_spawner/private_dir.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace corvane::plugins::daemon_spawner {

bool create_private_dirs(const std::filesystem::path& dir) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    if (dir.has_parent_path() && dir.parent_path() != dir) create_private_dirs(dir.parent_path());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace corvane::plugins::daemon_spawner
