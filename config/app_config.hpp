#pragma once
// The application context: everything about the program that is fixed when it is built.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "config/assets.hpp"

namespace corvane::config {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct WindowDefinition {
    std::string label;
    std::string url;                   // page path in the embedded web application
    std::optional<std::string> title;  // none: the shell's default title
    Size size;
    std::optional<Size> min_size;
    std::optional<Size> max_size;
    bool resizable = true;
    bool centered = false;
    bool transparent = false;
    bool decorations = true;
    bool always_on_top = false;
    bool in_taskbar = true;
    bool visible = true;
    bool focus = true;
    bool shadow = true;
    // The same for every window of this program.
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool fullscreen = false;
    bool maximized = false;
    bool focusable = true;
    bool drag_drop = true;
    bool content_protected = false;
};

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string package_name;
    std::string package_description;
    std::string package_version;
    std::vector<WindowDefinition> windows;
    std::string content_security_policy;
    std::string dev_url;
    std::string frontend_dist;
    std::vector<std::string> bundle_icons;
    std::vector<std::string> external_binaries;
    Json facility_settings;  // {"deep-link": ..., "updater": ...}
};

[[nodiscard]] const AppConfig& app_config();
[[nodiscard]] const WindowDefinition* find_window(std::string_view label);

// The default window icon: 32 × 32 RGBA.
[[nodiscard]] const Icon& default_window_icon();

// The content-security policy's directives, in order; joined with "; " they form the policy.
struct CspDirective {
    std::string name;
    std::vector<std::string> sources;
};
[[nodiscard]] std::vector<CspDirective> csp_directives();
[[nodiscard]] std::string format_csp(const std::vector<CspDirective>& directives);

// Package information used by the crash reporter's release text.
inline constexpr std::string_view package_name = "corvane-hud";
inline constexpr std::string_view package_version = "0.1.0";

struct AppContext {
    const AppConfig* config = nullptr;
    const Icon* default_icon = nullptr;
    std::shared_ptr<const AssetProvider> assets;
};

// Builds the context around the embedded web application's table.
[[nodiscard]] AppContext build_app_context(std::shared_ptr<const AssetProvider> assets);

}  // namespace corvane::config
