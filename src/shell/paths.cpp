#include "shell/paths.hpp"

#include <string>

#include "common/text.hpp"
#include "config/build_settings.hpp"

namespace corvane::shell {
namespace {

// An XDG base folder: the variable when it holds an absolute path, else the home fallback.
Result<std::filesystem::path> xdg_base(const char* variable, const char* home_relative) {
    std::string value;
    if (text::env_utf8(variable, value) && !value.empty() && value.front() == '/') return std::filesystem::path(value);
    if (text::env_utf8("HOME", value) && !value.empty()) return std::filesystem::path(value) / home_relative;
    return fail("unknown path: neither {} nor HOME is set", variable);
}

}  // namespace

Result<std::filesystem::path> app_data_dir() {
    auto base = xdg_base("XDG_DATA_HOME", ".local/share");
    if (!base) return base;
    return *base / config::build::app_identifier;
}

Result<std::filesystem::path> app_log_dir() {
    auto data = app_data_dir();
    if (!data) return data;
    return *data / "logs";
}

Result<std::filesystem::path> app_config_dir() {
    auto base = xdg_base("XDG_CONFIG_HOME", ".config");
    if (!base) return base;
    return *base / config::build::app_identifier;
}

Result<std::filesystem::path> app_cache_dir() {
    auto base = xdg_base("XDG_CACHE_HOME", ".cache");
    if (!base) return base;
    return *base / config::build::app_identifier;
}

}  // namespace corvane::shell
