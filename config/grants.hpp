#pragma once
// Which shell facility operations each window may call, and the scopes that limit them.
// The program's own commands are not listed here: every window may invoke them.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::config {

enum class GrantSet { MainWindow, OverlayWindows };

[[nodiscard]] std::string_view grant_set_name(GrantSet set);  // "main-window", "overlay-windows"
// "main" -> main-window; "hud", "pill", "notification" -> overlay-windows; anything else none.
[[nodiscard]] std::optional<GrantSet> grant_set_for(std::string_view window_label);

struct FacilityGrant {
    std::string_view facility;
    std::vector<std::string_view> main;
    std::vector<std::string_view> overlays;
};

// The whole table, one row per facility.
[[nodiscard]] std::span<const FacilityGrant> grant_table();

// True when a page in window `window_label` may call `operation` of `facility`.
[[nodiscard]] bool is_allowed(std::string_view window_label, std::string_view facility, std::string_view operation);

// Scopes. Path patterns begin with a folder variable: "$DOWNLOAD" for the user's download
// folder, "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE" and "$APPLOG" for the
// application's own folders.
struct Scopes {
    // Every file-system operation of "main": each application folder with everything in it (the
    // program's log folder holds the recordings the page uploads).
    std::vector<std::string> fs_scope;
    // Besides those, whole-file reads of "main" ("read_file", and the same read in ranges):
    // files anywhere under the download folder.
    std::vector<std::string> fs_read_file_scope;
    std::string open_path;                  // "$DOWNLOAD/**"
    std::vector<std::string> open_url_list;  // "main"'s URL list
    std::vector<std::string> opener_global;  // mailto, tel and every web address
};
[[nodiscard]] const Scopes& scopes();

// Globs. In URL patterns "*" matches any run of characters; in path patterns "*" stops at "/"
// and "**" matches whole segments ("/**/" also matches "/", a trailing "/**" the folder itself).
[[nodiscard]] bool url_pattern_matches(std::string_view pattern, std::string_view url);
[[nodiscard]] bool path_pattern_matches(std::string_view pattern, std::string_view path);

// True when "main" may open `url`: it matches the URL list or the global opener scope.
[[nodiscard]] bool url_open_allowed(std::string_view url);

}  // namespace corvane::config
