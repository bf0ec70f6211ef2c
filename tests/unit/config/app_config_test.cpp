#include <gtest/gtest.h>

#include "common/download_url.hpp"
#include "config/app_config.hpp"
#include "config/build_settings.hpp"

namespace corvane::config {
namespace {

TEST(AppConfig, ContentSecurityPolicyInDirectiveOrder) {
    const std::string api = build::api_origin;
    const std::string api_ws = build::api_ws_origin;
    const std::string staging = build::api_staging_host;
    const std::string content = build::content_host;
    const std::string expected =
        "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
        "connect-src 'self' ipc: http://localhost:1420 ws://localhost:1420 ws://127.0.0.1:8769 ws://127.0.0.1:8779 " +
        api + " " + api_ws + " https://" + staging + " wss://" + staging + " https://*." +
        build::crash_ingest_host + "; img-src 'self' data: https://" + content + "; media-src 'self' " +
        build::content_origin + "; font-src 'self' data:; object-src 'none'; base-uri 'self'; form-action 'none'";
    EXPECT_EQ(app_config().content_security_policy, expected);
}

TEST(AppConfig, TheCloudSocketsUseTheRestHostUnderTheWebSocketScheme) {
    const std::string api = build::api_origin;
    const std::string ws = build::api_ws_origin;
    ASSERT_TRUE(api.starts_with("http"));
    EXPECT_EQ(ws, "ws" + api.substr(4));
}

TEST(AppConfig, WindowsInCreationOrder) {
    const auto& w = app_config().windows;
    ASSERT_EQ(w.size(), 4U);
    struct Row {
        const char* label;
        const char* url;
        Size size;
        bool resizable, transparent, decorations, on_top, in_taskbar, visible, focus, shadow, centered;
    };
    const Row rows[] = {
        {"hud", "/?window=hud", {420, 540}, true, true, false, true, false, false, false, false, false},
        {"pill", "/?window=pill", {52, 92}, false, true, false, true, false, false, false, false, false},
        {"notification", "/?window=notification", {420, 320}, false, true, false, true, false, false, false, false,
         false},
        {"main", "index.html", {1024, 720}, true, false, true, false, true, true, true, true, true},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(w[i].label, rows[i].label);
        EXPECT_EQ(w[i].url, rows[i].url);
        EXPECT_EQ(w[i].size, rows[i].size);
        EXPECT_EQ(w[i].resizable, rows[i].resizable);
        EXPECT_EQ(w[i].transparent, rows[i].transparent);
        EXPECT_EQ(w[i].decorations, rows[i].decorations);
        EXPECT_EQ(w[i].always_on_top, rows[i].on_top);
        EXPECT_EQ(w[i].in_taskbar, rows[i].in_taskbar);
        EXPECT_EQ(w[i].visible, rows[i].visible);
        EXPECT_EQ(w[i].focus, rows[i].focus);
        EXPECT_EQ(w[i].shadow, rows[i].shadow);
        EXPECT_EQ(w[i].centered, rows[i].centered);
        EXPECT_FALSE(w[i].content_protected);
    }
    EXPECT_EQ(w[0].min_size, (Size{420, 480}));
    EXPECT_EQ(w[0].max_size, (Size{540, 720}));
    EXPECT_EQ(w[3].min_size, (Size{800, 600}));
    EXPECT_FALSE(w[3].max_size);
    EXPECT_EQ(w[3].title, "Corvane");
    EXPECT_FALSE(w[0].title);  // the shell's default title
}

TEST(AppConfig, IdentityFacilitiesAndIcon) {
    const auto& c = app_config();
    EXPECT_EQ(c.product_name, "Corvane");
    EXPECT_EQ(c.version, "0.2.0-64");
    EXPECT_EQ(c.package_name, "corvane-hud");
    EXPECT_EQ(c.package_description, "Corvane HUD Overlay");
    EXPECT_EQ(to_compact(c.facility_settings.at("deep-link")), R"({"desktop":{"schemes":["corvane"]}})");
    const auto& updater = c.facility_settings.at("updater");
    ASSERT_EQ(updater.at("endpoints").size(), 1U);
    EXPECT_EQ(updater.at("endpoints")[0], build::updater_manifest_url);
    EXPECT_TRUE(std::string(build::updater_manifest_url).ends_with("/desktop/latest.json"));
    // The product's manifest is on its content host over HTTPS; other builds may use the
    // stand-in on loopback, over plain HTTP only there.
    EXPECT_TRUE(download_url::allowed(build::updater_manifest_url, build::loopback_http_updates));
    if (!build::loopback_http_updates) {
        EXPECT_EQ(updater.at("endpoints")[0], std::string("https://") + build::content_host + "/desktop/latest.json");
    }
    EXPECT_EQ(updater.at("pubkey").get<std::string>().size(), 152U);
    EXPECT_EQ(default_window_icon().rgba.size(), 4096U);
    EXPECT_EQ(c.external_binaries, std::vector<std::string>{"binaries/corvane-daemon"});
}

}  // namespace
}  // namespace corvane::config
