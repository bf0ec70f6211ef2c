#pragma once
// The path scopes of the file-system and opener grants. A requested path is resolved first
// (symbolic links followed, "." and ".." removed) and only then matched, so that neither a link
// nor ".." leads out of the scope.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"

namespace corvane::shell::facilities {

// A folder that scope patterns name by a leading variable ("$DOWNLOAD/**").
struct ScopeRoot {
    std::string variable;
    std::filesystem::path folder;
};
using ScopeRoots = std::vector<ScopeRoot>;

// The user's download folder: the desktop's configured one, else ~/Downloads.
[[nodiscard]] std::filesystem::path user_download_dir();

// "$DOWNLOAD" and the application's own folders: "$APPCONFIG", "$APPDATA", "$APPLOCALDATA" (the
// same folder as "$APPDATA" here), "$APPCACHE" and "$APPLOG". A folder that cannot be found (no
// HOME) is left out, so the patterns naming it match nothing.
[[nodiscard]] ScopeRoots user_scope_roots();

// The resolved path when `requested` (absolute) falls under one of `patterns`; else an error
// naming the path. A pattern's leading variable stands for its root's folder, taken literally
// (a folder name with "*" in it is no wildcard); a variable without a root matches nothing.
[[nodiscard]] Result<std::filesystem::path> resolve_in_scope(std::span<const std::string> patterns,
                                                             const ScopeRoots& roots,
                                                             const std::filesystem::path& requested);

// Files the user picked in an open dialog: each exact file (resolved) becomes readable by the main
// window until the program exits, wherever it lies; nothing beside it does.
void grant_picked_file(const std::filesystem::path& picked);
[[nodiscard]] bool is_picked_file(const std::filesystem::path& requested);

// The same for one pattern over the download folder alone.
[[nodiscard]] Result<std::filesystem::path> resolve_in_scope(std::string_view pattern,
                                                             const std::filesystem::path& download_dir,
                                                             const std::filesystem::path& requested);

}  // namespace corvane::shell::facilities
