#include "shell/facilities/path_scope.hpp"

#include <glib.h>

#include <cstdlib>

#include "config/grants.hpp"

namespace corvane::shell::facilities {

namespace fs = std::filesystem;

fs::path user_download_dir() {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir != nullptr && *dir == '/') {
        return dir;
    }
    return fs::path(g_get_home_dir()) / "Downloads";
}

Result<fs::path> resolve_in_scope(std::string_view pattern, const fs::path& download_dir, const fs::path& requested) {
    if (!requested.is_absolute()) return fail("path must be absolute: {}", requested.string());
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(requested, ec);
    if (ec) return fail("cannot resolve {}: {}", requested.string(), ec.message());
    fs::path root = fs::weakly_canonical(download_dir, ec);
    if (ec) root = download_dir.lexically_normal();
    std::string expanded(pattern);
    constexpr std::string_view kVar = "$DOWNLOAD";
    if (auto at = expanded.find(kVar); at != std::string::npos) {
        auto root_text = root.generic_string();
        while (root_text.size() > 1 && root_text.back() == '/') root_text.pop_back();
        expanded.replace(at, kVar.size(), root_text);
    }
    if (!config::path_pattern_matches(expanded, resolved.generic_string())) {
        return fail("forbidden path: {}", requested.string());
    }
    return resolved;
}

}  // namespace corvane::shell::facilities
