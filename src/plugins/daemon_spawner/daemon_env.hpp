#pragma once
// The daemon is configured only through its environment: the program's own, with a list of
// overrides on top.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::plugins::daemon_spawner {

using EnvOverrides = std::vector<std::pair<std::string, std::string>>;
// Entries of "daemon-runtime.env"; a later line with the same name replaces an earlier one.
using RuntimeEnv = std::map<std::string, std::string>;

// Reads the text of "daemon-runtime.env": one NAME=value a line, optionally after "export ";
// blank lines and lines starting with "#" are skipped; one pair of matching quotes around a
// value is removed; nothing is expanded.
[[nodiscard]] RuntimeEnv parse_runtime_env(std::string_view text);

// Where the three things the daemon is pointed at are looked for.
struct EnvLocations {
    // The application's resource folder; none when it cannot be found.
    std::optional<std::filesystem::path> resource_dir;
    // The source tree the program was built from; debug builds only.
    std::optional<std::filesystem::path> dev_source_dir;
};

[[nodiscard]] std::optional<std::filesystem::path> find_runtime_env_file(const EnvLocations& at,
                                                                         const std::filesystem::path& daemon);
[[nodiscard]] std::optional<std::filesystem::path> find_native_dir(const EnvLocations& at);
[[nodiscard]] std::optional<std::filesystem::path> find_sqlcipher_dylib(const EnvLocations& at);

// The overrides in the order they apply (a later one wins): the log level, the transcript
// switch, the runtime env file's entries, the native addon folder and the SQLCipher library.
// Logs what it found; never fails, and never logs a value of the runtime env file.
[[nodiscard]] EnvOverrides build_daemon_env(const EnvLocations& at, const std::filesystem::path& daemon,
                                            bool verbose);

// `base` ("NAME=value" entries) with `overrides` applied; names compare without regard to
// letter case, and the later value keeps the name as it was last written.
[[nodiscard]] std::vector<std::string> apply_env_overrides(const std::vector<std::string>& base,
                                                           const EnvOverrides& overrides);

}  // namespace corvane::plugins::daemon_spawner
