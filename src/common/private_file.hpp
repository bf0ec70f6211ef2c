#pragma once
// Files that hold meeting content: created, or truncated, readable and writable by the user only.

#include <cstdio>
#include <filesystem>

namespace corvane {

// Opens `path` for writing with mode 0600 (also applied to a file that existed), refusing a
// symbolic link as the last component. Null on failure, with errno set.
[[nodiscard]] std::FILE* create_private_file(const std::filesystem::path& path);

}  // namespace corvane
