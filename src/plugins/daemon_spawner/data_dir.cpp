#include "plugins/daemon_spawner/data_dir.hpp"

#include <string>

#include "common/text.hpp"

namespace corvane::plugins::daemon_spawner {

std::filesystem::path data_dir() {
    std::string value;
    if (text::env_utf8("CORVANE_DATA_DIR", value)) {
        const auto trimmed = text::trim(value);
        if (!trimmed.empty()) return std::filesystem::path(std::string(trimmed));
    }
    // The home folder stands where the profile folder does on other systems; like it, the
    // variable is used as it is, untrimmed.
    if (text::env_utf8("HOME", value)) return std::filesystem::path(value) / ".corvane";
    return ".corvane";
}

std::filesystem::path ipc_token_path() { return data_dir() / "ipc-token"; }

std::filesystem::path daemon_health_path() { return data_dir() / "daemon-health.json"; }

std::filesystem::path daemon_log_path() { return data_dir() / "daemon.log"; }

}  // namespace corvane::plugins::daemon_spawner
