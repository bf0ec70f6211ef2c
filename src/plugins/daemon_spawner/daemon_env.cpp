#include "plugins/daemon_spawner/daemon_env.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/files.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "plugins/daemon_spawner/daemon_binary.hpp"
#include "plugins/daemon_spawner/log_target.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxRuntimeEnvBytes = 1024 * 1024;
constexpr std::string_view kSqlcipherName = "libsqlcipher.so";

// A resource path with leading ".." components, placed under the resource folder the way the
// bundler stores it: each ".." becomes the folder "_up_".
fs::path up3(const fs::path& base) { return base / "_up_" / "_up_" / "_up_"; }

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

RuntimeEnv parse_runtime_env(std::string_view text) {
    RuntimeEnv out;
    if (!text::is_valid_utf8(text)) return out;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text::trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.starts_with("export ")) line = text::trim(line.substr(7));
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const auto name = text::trim(line.substr(0, eq));
        auto value = text::trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        if (name.empty()) continue;
        out[std::string(name)] = std::string(value);
        if (end == text.size()) break;
    }
    return out;
}

std::optional<fs::path> find_runtime_env_file(const EnvLocations& at, const fs::path& daemon) {
    std::vector<fs::path> candidates;
    if (at.resource_dir) candidates.push_back(up3(*at.resource_dir) / "dist" / "daemon-runtime.env");
    if (daemon.has_parent_path()) {
        const auto d = daemon.parent_path();
        candidates.push_back(up3(d) / "dist" / "daemon-runtime.env");
        candidates.push_back(d / "resources" / "daemon-runtime.env");
        candidates.push_back(up3(d / "resources") / "dist" / "daemon-runtime.env");
        candidates.push_back(d / "Resources" / "daemon-runtime.env");
        candidates.push_back(up3(d / "Resources") / "dist" / "daemon-runtime.env");
    }
    if (at.dev_source_dir) candidates.push_back(*at.dev_source_dir / "dist" / "daemon-runtime.env");
    for (const auto& c : candidates) {
        if (metadata_readable(c)) return c;
    }
    return std::nullopt;
}

std::optional<fs::path> find_native_dir(const EnvLocations& at) {
    if (at.resource_dir && metadata_readable(up3(*at.resource_dir) / "native" / "dist")) return up3(*at.resource_dir) / "native" / "dist";
    if (at.dev_source_dir && metadata_readable(*at.dev_source_dir / "native" / "dist")) return *at.dev_source_dir / "native" / "dist";
    return std::nullopt;
}

std::optional<fs::path> find_sqlcipher_dylib(const EnvLocations& at) {
    if (at.resource_dir) {
        auto p = up3(*at.resource_dir) / "dist" / "sqlcipher" / kSqlcipherName;
        if (metadata_readable(p)) return p;
    }
    if (at.dev_source_dir) {
        auto p = *at.dev_source_dir / "dist" / "sqlcipher" / kSqlcipherName;
        if (metadata_readable(p)) return p;
    }
    return std::nullopt;
}

EnvOverrides build_daemon_env(const EnvLocations& at, const fs::path& daemon, bool verbose) {
    EnvOverrides out;
    out.emplace_back("LOG_LEVEL", "info");
    if (verbose) out.emplace_back("LOG_LEVEL", "debug");
    std::string transcripts;
    if (text::env_utf8("CORVANE_LOG_TRANSCRIPTS", transcripts)) out.emplace_back("CORVANE_LOG_TRANSCRIPTS", transcripts);

    if (auto file = find_runtime_env_file(at, daemon)) {
        log::info(kLogTarget, "daemon_spawner: loading runtime env from {}", file->string());
        // The file may hold keys: only its names reach the daemon's environment, never the log.
        if (auto text = files::read_small_utf8(*file, kMaxRuntimeEnvBytes)) {
            for (auto& [name, value] : parse_runtime_env(*text)) out.emplace_back(name, value);
        }
    } else {
        log::warn(kLogTarget, "daemon_spawner: daemon-runtime.env not found");
    }
    if (auto dir = find_native_dir(at)) {
        log::info(kLogTarget, "daemon_spawner: using native addons from {}", dir->string());
        out.emplace_back("CORVANE_NATIVE_DIR", dir->string());
    } else {
        log::warn(kLogTarget, "daemon_spawner: native addon directory not found");
    }
    if (auto lib = find_sqlcipher_dylib(at)) {
        log::info(kLogTarget, "daemon_spawner: using sqlcipher dylib at {}", lib->string());
        out.emplace_back("CORVANE_SQLCIPHER_DYLIB", lib->string());
    } else {
        log::warn(kLogTarget,
                  "daemon_spawner: sqlcipher dylib not found — daemon will refuse to start rather than open an "
                  "unencrypted PII store");
    }
    return out;
}

std::vector<std::string> apply_env_overrides(const std::vector<std::string>& base, const EnvOverrides& overrides) {
    std::vector<std::string> out = base;
    for (const auto& [name, value] : overrides) {
        const auto key = lower(name);
        std::erase_if(out, [&](const std::string& entry) {
            const auto eq = entry.find('=');
            return lower(std::string_view(entry).substr(0, eq)) == key;
        });
        out.push_back(name + "=" + value);
    }
    return out;
}

}  // namespace corvane::plugins::daemon_spawner
