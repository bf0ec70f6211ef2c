#include "config/grants.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "config/build_settings.hpp"

namespace corvane::config {
namespace {

using Ops = std::vector<std::string_view>;

Ops concat(Ops a, const Ops& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<FacilityGrant>& table() {
    static const std::vector<FacilityGrant> rows = [] {
        const Ops app_common{"name", "version", "identifier", "bundle_type", "shell_version", "register_listener",
                             "remove_listener"};
        const Ops events{"emit", "emit_to", "listen", "unlisten"};
        const Ops images{"new", "from_bytes", "from_path", "rgba", "size"};
        const Ops menus{"new",
                        "append",
                        "prepend",
                        "insert",
                        "remove",
                        "remove_at",
                        "items",
                        "get",
                        "popup",
                        "create_default",
                        "set_as_app_menu",
                        "set_as_window_menu",
                        "text",
                        "set_text",
                        "is_enabled",
                        "set_enabled",
                        "set_accelerator",
                        "set_as_windows_menu",
                        "set_as_help_menu",
                        "is_checked",
                        "set_checked",
                        "set_icon"};
        const Ops notifications{"show",           "notify",          "batch",
                                "cancel",         "get_pending",     "get_active",
                                "remove_active",  "create_channel",  "delete_channel",
                                "list_channels",  "register_action_types", "register_listener",
                                "remove_listener", "is_permission_granted", "permission_state",
                                "request_permission"};
        const Ops paths{"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                        "resolve_directory"};
        const Ops store{"load", "get_store", "get",     "set",    "has",    "delete", "clear",
                        "reset", "keys",     "values", "entries", "length", "save",   "reload"};
        const Ops tray{"new",       "get_by_id", "remove_by_id", "set_icon",  "set_icon_as_template",
                       "set_menu",  "set_show_menu_on_left_click", "set_title", "set_tooltip", "set_visible",
                       "set_temp_dir_path"};
        const Ops webviews{"get_all_webviews", "toggle_devtools", "webview_position", "webview_size"};
        const Ops window_queries{"available_monitors", "current_monitor", "primary_monitor", "monitor_from_point",
                                 "cursor_position",    "get_all_windows", "inner_position",  "outer_position",
                                 "inner_size",         "outer_size",      "scale_factor",    "theme",
                                 "title",              "is_always_on_top", "is_closable",    "is_decorated",
                                 "is_enabled",         "is_focused",      "is_fullscreen",   "is_maximizable",
                                 "is_maximized",       "is_minimizable",  "is_minimized",    "is_resizable",
                                 "is_visible"};
        const Ops window_shared{"show", "hide", "set_focus", "unminimize", "toggle_maximize"};

        return std::vector<FacilityGrant>{
            {"app", concat(app_common, {"default_window_icon"}), app_common},
            {"autostart", {"enable", "disable", "is_enabled"}, {}},
            {"deep-link", {"get_current"}, {}},
            {"dialog", {"message", "open", "save"}, {}},
            {"event", events, events},
            {"fs",
             {"exists", "mkdir", "read_dir", "read_text_file", "read_text_file_lines", "read_text_file_lines_next",
              "read_file", "read_file_range"},
             {}},
            {"global-shortcut", {"is_registered", "register", "unregister"}, {}},
            {"image", images, images},
            {"log", {"log"}, {"log"}},
            // Besides the 22 menu operations: freeing an item by its id, for a page that reloaded
            // (or crashed) and knows its items only by the ids it gave them.
            {"menu", concat(menus, {"close_by_id"}), concat(menus, {"close_by_id"})},
            {"notification", notifications, notifications},
            {"opener", {"open_url", "open_path", "reveal_item_in_dir"}, {}},
            {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}, {"locale"}},
            {"path", paths, paths},
            {"process", {"exit", "restart"}, {}},
            {"resources", {"close"}, {"close"}},
            {"store", store, store},
            // Besides the eleven icon operations: whether anything on the desktop shows icons now.
            {"tray", concat(tray, {"host_available"}), concat(tray, {"host_available"})},
            {"updater", {"check", "download", "download_and_install", "install"}, {}},
            {"webview", webviews, webviews},
            {"window-state", {"filename", "restore_state", "save_window_state"}, {}},
            // "main" decides its own close requests: it takes them (`take_close_requests`), is told
            // of each ("window:close-requested") and closes for real with `destroy`.
            {"window",
             concat(concat(window_queries, window_shared), {"minimize", "set_title", "take_close_requests", "destroy"}),
             concat(concat(window_queries, window_shared), {"set_position", "set_size", "start_dragging"})},
        };
    }();
    return rows;
}

// Wildcard match. With `slash_stops_star`, "*" matches within one path segment and "**" any
// number of whole segments: "/**/" also matches a single "/", and a trailing "/**" also matches
// the folder itself. Without it, "*" matches any run of characters. Patterns are short and hold
// few stars, so plain recursion is enough.
bool glob(std::string_view p, std::string_view s, bool slash_stops_star) {
    if (p.empty()) return s.empty();
    if (slash_stops_star && p.starts_with("**")) {
        const auto rest = p.substr(2);
        if (rest.empty()) return true;
        if (rest.front() == '/') {
            const auto after = rest.substr(1);
            if (glob(after, s, true)) return true;
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '/' && glob(after, s.substr(i + 1), true)) return true;
            }
            return false;
        }
        for (std::size_t i = 0; i <= s.size(); ++i) {
            if (glob(rest, s.substr(i), true)) return true;
        }
        return false;
    }
    if (p.front() == '*') {
        auto rest = p.substr(1);
        if (!slash_stops_star) {
            while (!rest.empty() && rest.front() == '*') rest.remove_prefix(1);
        }
        for (std::size_t i = 0; i <= s.size(); ++i) {
            if (glob(rest, s.substr(i), slash_stops_star)) return true;
            if (slash_stops_star && i < s.size() && s[i] == '/') break;
        }
        return false;
    }
    if (s.empty()) return slash_stops_star && p == "/**";
    if (p.front() != s.front()) return false;
    return glob(p.substr(1), s.substr(1), slash_stops_star);
}

}  // namespace

std::string_view grant_set_name(GrantSet set) {
    return set == GrantSet::MainWindow ? "main-window" : "overlay-windows";
}

std::optional<GrantSet> grant_set_for(std::string_view label) {
    if (label == "main") return GrantSet::MainWindow;
    if (label == "hud" || label == "pill" || label == "notification") return GrantSet::OverlayWindows;
    return std::nullopt;
}

std::span<const FacilityGrant> grant_table() { return table(); }

bool is_allowed(std::string_view label, std::string_view facility, std::string_view operation) {
    const auto set = grant_set_for(label);
    if (!set) return false;
    for (const auto& row : table()) {
        if (row.facility != facility) continue;
        const auto& ops = *set == GrantSet::MainWindow ? row.main : row.overlays;
        return std::find(ops.begin(), ops.end(), operation) != ops.end();
    }
    return false;
}

const Scopes& scopes() {
    static const Scopes s = [] {
        Scopes sc;
        sc.fs_scope = {"$APPCONFIG/**", "$APPDATA/**", "$APPLOCALDATA/**", "$APPCACHE/**", "$APPLOG/**"};
        sc.fs_read_file_scope = {"$DOWNLOAD/**/*"};
        sc.open_path = "$DOWNLOAD/**";
        sc.open_url_list = {
            fmt::format("{}/oauth/authorize*", build::api_origin),
            fmt::format("https://{}/oauth/authorize*", build::api_staging_host),
            "https://accounts.google.com/*",
            "x-apple.systempreferences:com.apple.preference.notifications",
            fmt::format("x-apple.systempreferences:com.apple.Notifications-Settings.extension?id={}",
                        build::app_identifier),
            "ms-settings:privacy-notifications",
        };
        sc.opener_global = {"mailto:*", "tel:*", "http://*", "https://*"};
        return sc;
    }();
    return s;
}

bool url_pattern_matches(std::string_view pattern, std::string_view url) { return glob(pattern, url, false); }

bool path_pattern_matches(std::string_view pattern, std::string_view path) { return glob(pattern, path, true); }

bool url_open_allowed(std::string_view url) {
    const auto& sc = scopes();
    auto match = [&](const std::string& p) { return url_pattern_matches(p, url); };
    return std::any_of(sc.open_url_list.begin(), sc.open_url_list.end(), match) ||
           std::any_of(sc.opener_global.begin(), sc.opener_global.end(), match);
}

}  // namespace corvane::config
