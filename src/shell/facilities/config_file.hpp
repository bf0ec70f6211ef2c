#pragma once
// The shell's own small files in its configuration folder (the pages' stores, the window state),
// read the way the page's file reads are: opened without blocking, only a regular file, and no
// more than a bound, so that a FIFO or a swollen file there never holds whoever reads it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace corvane::shell::facilities {

// Far above what the program writes into any of these files (a few kilobytes), and small enough
// to read and parse at once.
inline constexpr std::uint64_t kMaxConfigFile = 4U << 20U;

// The text of the file at `path`. None when there is no file, or when it is larger than `limit`:
// such a file is ignored with a warning under `target`, and the caller goes on with its defaults.
// Anything but a regular file, a read error or bytes that are not UTF-8 is an error.
[[nodiscard]] Result<std::optional<std::string>> read_config_file(const std::filesystem::path& path,
                                                                  std::string_view target,
                                                                  std::uint64_t limit = kMaxConfigFile);

}  // namespace corvane::shell::facilities
