#include "config/app_config.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "config/build_settings.hpp"

namespace corvane::config {
namespace {

std::vector<WindowDefinition> window_definitions() {
    std::vector<WindowDefinition> w;
    auto overlay = [](std::string label, Size size) {
        WindowDefinition d;
        d.label = label;
        d.url = "/?window=" + label;
        d.size = size;
        d.resizable = false;
        d.transparent = true;
        d.decorations = false;
        d.always_on_top = true;
        d.in_taskbar = false;
        d.visible = false;
        d.focus = false;
        d.shadow = false;
        return d;
    };
    auto hud = overlay("hud", {420, 540});
    hud.min_size = Size{420, 480};
    hud.max_size = Size{540, 720};
    hud.resizable = true;
    w.push_back(hud);
    w.push_back(overlay("pill", {52, 92}));
    w.push_back(overlay("notification", {420, 320}));

    WindowDefinition main;
    main.label = "main";
    main.url = "index.html";
    main.title = "Corvane";
    main.size = {1024, 720};
    main.min_size = Size{800, 600};
    main.centered = true;
    w.push_back(main);
    return w;
}

AppConfig make_config() {
    AppConfig c;
    c.product_name = "Corvane";
    c.version = "0.2.0-64";
    c.identifier = build::app_identifier;
    c.package_name = "corvane-hud";
    c.package_description = "Corvane HUD Overlay";
    c.package_version = c.version;
    c.windows = window_definitions();
    c.content_security_policy = format_csp(csp_directives());
    c.dev_url = "http://localhost:1420/";
    c.frontend_dist = "../dist";
    c.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                      "icons/icon.ico"};
    c.external_binaries = {"binaries/corvane-daemon"};
    c.facility_settings = Json::object();
    c.facility_settings["deep-link"] = Json{{"desktop", Json{{"schemes", Json::array({"corvane"})}}}};
    c.facility_settings["updater"] =
        Json{{"endpoints", Json::array({build::updater_manifest_url})},
             {"pubkey", build::updater_pubkey}};
    return c;
}

// A round badge in the product colour on a transparent ground.
Icon make_icon() {
    Icon icon{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 0)};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16.0;
            const double dy = y + 0.5 - 16.0;
            const double d = std::sqrt(dx * dx + dy * dy);
            const double coverage = std::clamp(15.0 - d, 0.0, 1.0);
            auto* px = &icon.rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
            px[0] = 0x4F;
            px[1] = 0x46;
            px[2] = 0xE5;
            px[3] = static_cast<std::uint8_t>(std::lround(coverage * 255.0));
        }
    }
    return icon;
}

}  // namespace

std::vector<CspDirective> csp_directives() {
    const std::string api = build::api_origin;
    const std::string api_ws = build::api_ws_origin;
    const std::string staging = build::api_staging_host;
    const std::string content = build::content_host;
    return {
        {"default-src", {"'self'"}},
        {"script-src", {"'self'"}},
        {"style-src", {"'self'", "'unsafe-inline'"}},
        {"connect-src",
         {"'self'", "ipc:", "http://localhost:1420", "ws://localhost:1420", "ws://127.0.0.1:8769",
          "ws://127.0.0.1:8779", api, api_ws, "https://" + staging, "wss://" + staging,
          fmt::format("https://*.{}", build::crash_ingest_host)}},
        {"img-src", {"'self'", "data:", "https://" + content}},
        {"media-src", {"'self'", build::content_origin}},
        {"font-src", {"'self'", "data:"}},
        {"object-src", {"'none'"}},
        {"base-uri", {"'self'"}},
        {"form-action", {"'none'"}},
    };
}

std::string format_csp(const std::vector<CspDirective>& directives) {
    std::string out;
    for (const auto& d : directives) {
        if (!out.empty()) out += "; ";
        out += d.name;
        for (const auto& s : d.sources) {
            out += ' ';
            out += s;
        }
    }
    return out;
}

const AppConfig& app_config() {
    static const AppConfig config = make_config();
    return config;
}

const WindowDefinition* find_window(std::string_view label) {
    for (const auto& w : app_config().windows) {
        if (w.label == label) return &w;
    }
    return nullptr;
}

const Icon& default_window_icon() {
    static const Icon icon = make_icon();
    return icon;
}

AppContext build_app_context(std::shared_ptr<const AssetProvider> assets) {
    return AppContext{&app_config(), &default_window_icon(), std::move(assets)};
}

}  // namespace corvane::config
