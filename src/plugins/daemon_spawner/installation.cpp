#include "plugins/daemon_spawner/installation.hpp"

#include <fstream>
#include <string>
#include <system_error>

#include "plugins/daemon_spawner/package_install.hpp"

namespace corvane::plugins::daemon_spawner {

namespace fs = std::filesystem;

bool is_installation(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
    const auto marker = dir / kInstallationMarker;
    if (!fs::is_regular_file(fs::symlink_status(marker, ec))) return false;
    std::ifstream in(marker);
    std::string line;
    return std::getline(in, line) && line + "\n" == kInstallationMarkerText;
}

Result<void> check_replaceable(const fs::path& dir) {
    if (managed_by_package_manager(dir)) {
        return fail("This installation belongs to the system's package manager; reinstall it with the package manager.");
    }
    if (!is_installation(dir)) {
        return fail(
            "This copy of the program does not run from an installation folder of its own ({} holds no {}), so it "
            "is neither updated nor repaired here; install it from a package.",
            dir.string(), kInstallationMarker);
    }
    return {};
}

}  // namespace corvane::plugins::daemon_spawner
