#include "shell/facilities/path_scope.hpp"

#include <glib.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "config/grants.hpp"
#include "shell/paths.hpp"

namespace corvane::shell::facilities {

namespace fs = std::filesystem;

namespace {

// The folder as the resolved paths will spell it, without a trailing slash ("" for "/").
std::string root_text(const fs::path& folder) {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(folder, ec);
    if (ec) root = folder.lexically_normal();
    auto text = root.generic_string();
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

bool matches(std::string_view pattern, const ScopeRoots& roots, const std::string& resolved) {
    if (!pattern.starts_with('$')) return config::path_pattern_matches(pattern, resolved);
    const auto end = std::min(pattern.find('/'), pattern.size());
    const auto variable = pattern.substr(0, end);
    const auto rest = pattern.substr(end);
    for (const auto& root : roots) {
        if (root.variable != variable || root.folder.empty()) continue;
        const auto base = root_text(root.folder);
        // The part of the path below the folder ("" for the folder itself), matched against the
        // pattern's part after the variable: the folder's own name never acts as a glob.
        if (!resolved.starts_with(base)) continue;
        const std::string_view below = std::string_view(resolved).substr(base.size());
        if (!below.empty() && below.front() != '/') continue;
        if (config::path_pattern_matches(rest, below)) return true;
    }
    return false;
}

std::mutex picked_mutex;
std::set<std::string>& picked_files() {
    static std::set<std::string> files;
    return files;
}

std::string resolved_text(const fs::path& path) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? std::string() : resolved.generic_string();
}

}  // namespace

void grant_picked_file(const fs::path& picked) {
    if (!picked.is_absolute()) return;
    auto text = resolved_text(picked);
    if (text.empty()) return;
    const std::lock_guard lock(picked_mutex);
    picked_files().insert(std::move(text));
}

bool is_picked_file(const fs::path& requested) {
    if (!requested.is_absolute()) return false;
    const auto text = resolved_text(requested);
    if (text.empty()) return false;
    const std::lock_guard lock(picked_mutex);
    return picked_files().contains(text);
}

fs::path user_download_dir() {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir != nullptr && *dir == '/') {
        return dir;
    }
    return fs::path(g_get_home_dir()) / "Downloads";
}

ScopeRoots user_scope_roots() {
    ScopeRoots roots{{"$DOWNLOAD", user_download_dir()}};
    auto add = [&](std::string variable, const Result<fs::path>& folder) {
        if (folder) roots.push_back({std::move(variable), *folder});
    };
    add("$APPCONFIG", app_config_dir());
    add("$APPDATA", app_data_dir());
    add("$APPLOCALDATA", app_data_dir());
    add("$APPCACHE", app_cache_dir());
    add("$APPLOG", app_log_dir());
    return roots;
}

Result<fs::path> resolve_in_scope(std::span<const std::string> patterns, const ScopeRoots& roots,
                                  const fs::path& requested) {
    if (!requested.is_absolute()) return fail("path must be absolute: {}", requested.string());
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(requested, ec);
    if (ec) return fail("cannot resolve {}: {}", requested.string(), ec.message());
    const auto text = resolved.generic_string();
    const bool inside = std::any_of(patterns.begin(), patterns.end(),
                                    [&](const std::string& p) { return matches(p, roots, text); });
    if (!inside) return fail("forbidden path: {}", requested.string());
    return resolved;
}

Result<fs::path> resolve_in_scope(std::string_view pattern, const fs::path& download_dir, const fs::path& requested) {
    const std::string patterns[] = {std::string(pattern)};
    return resolve_in_scope(patterns, ScopeRoots{{"$DOWNLOAD", download_dir}}, requested);
}

}  // namespace corvane::shell::facilities
