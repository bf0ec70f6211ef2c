#pragma once
// The path scopes of the file-system and opener grants. A requested path is resolved first
// (symbolic links followed, "." and ".." removed) and only then matched, so that neither a link
// nor ".." leads out of the scope.

#include <filesystem>
#include <string_view>

#include "common/error.hpp"

namespace corvane::shell::facilities {

// The user's download folder: the desktop's configured one, else ~/Downloads.
[[nodiscard]] std::filesystem::path user_download_dir();

// The resolved path when `requested` (absolute) falls under `pattern`, in which "$DOWNLOAD"
// stands for `download_dir`; else an error naming the path.
[[nodiscard]] Result<std::filesystem::path> resolve_in_scope(std::string_view pattern,
                                                             const std::filesystem::path& download_dir,
                                                             const std::filesystem::path& requested);

}  // namespace corvane::shell::facilities
