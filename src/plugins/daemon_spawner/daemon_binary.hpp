#pragma once
// Where the daemon executable and the program's resources are.

#include <filesystem>
#include <optional>
#include <string_view>

namespace corvane::plugins::daemon_spawner {

inline constexpr std::string_view kTargetTriple = "x86_64-unknown-linux-gnu";
inline constexpr std::string_view kDaemonTripleName = "corvane-daemon-x86_64-unknown-linux-gnu";
inline constexpr std::string_view kDaemonName = "corvane-daemon";

// A path "exists" when its metadata can be read, whether it names a file or a folder.
[[nodiscard]] bool metadata_readable(const std::filesystem::path& p);

struct BinarySearch {
    std::optional<std::filesystem::path> exe_dir;         // the running program's folder
    std::optional<std::filesystem::path> dev_source_dir;  // debug builds only
    std::optional<std::filesystem::path> home;            // the user's home folder
    std::filesystem::path last_resort = "/usr/local/bin/corvane-daemon";
};

// The first candidate whose metadata can be read: beside the program under the triple name,
// then the plain name; the source tree's "binaries" folder; "~/.corvane/bin"; the last resort.
[[nodiscard]] std::optional<std::filesystem::path> find_daemon_binary(const BinarySearch& where);

// The running program's folder (from /proc/self/exe).
[[nodiscard]] std::optional<std::filesystem::path> running_exe_dir();

// The resource folder: beside the program, or `<prefix>/lib/corvane-hud` for a program
// installed in `<prefix>/bin`.
[[nodiscard]] std::optional<std::filesystem::path> resource_dir(const std::optional<std::filesystem::path>& exe_dir);

// The source tree the program was built from, in debug builds; a release program never runs
// anything from the build machine's tree.
[[nodiscard]] std::optional<std::filesystem::path> dev_source_dir();

// `HOME` when set and not empty, else the home folder of the password database.
[[nodiscard]] std::optional<std::filesystem::path> home_dir();

}  // namespace corvane::plugins::daemon_spawner
