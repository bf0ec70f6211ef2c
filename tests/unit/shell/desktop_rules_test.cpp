// The rules of the desktop facilities that need no desktop: shortcut translation, the updater's
// settings, the window-state file and where a saved window may land.

#include <gtest/gtest.h>

#include "platform/global_shortcuts.hpp"
#include "shell/facilities/autostart_facility.hpp"
#include "shell/facilities/updater_facility.hpp"
#include "shell/facilities/window_state_facility.hpp"

namespace corvane::shell::facilities {
namespace {

TEST(GtkAccelerator, PageShortcutsBecomeGtkAccelerators) {
    struct Case {
        const char* page;
        const char* gtk;  // null: refused
    };
    const Case cases[] = {
        {"Shift+Control+N", "<Shift><Control>N"},
        {"CommandOrControl+Shift+K", "<Control><Shift>K"},
        {"CmdOrCtrl+Ctrl+a", "<Control>A"},  // one Control however it is spelt
        {"Alt+Space", "<Alt>space"},
        {"Super+F12", "<Super>F12"},
        {"Control+Enter", "<Control>Return"},
        {"F5", "F5"},
        {"Control+", nullptr},
        {"Hyper+N", nullptr},
        {"Control+Shift", nullptr},  // a modifier is not a key
        {"Control+NN", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto r = platform::gtk_accelerator(c.page);
        if (c.gtk == nullptr) {
            EXPECT_FALSE(r) << c.page << " -> " << r.value_or("");
        } else {
            ASSERT_TRUE(r) << c.page << ": " << r.error().full();
            EXPECT_EQ(*r, c.gtk) << c.page;
        }
    }
}

TEST(UpdaterSettings, TheEndpointMustBeHttpsAndTheKeyAMinisignKey) {
    // "untrusted comment: minisign public key: 0123456789ABCDEF\nRWQ...\n" with a 42-byte key.
    const std::string key =
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEU2NjM4NUYzNTc1RkE1RkYKUldUL3BWOVg4NFZqNXVMR25pajRtUj"
        "dzMkd4S0VjRTgwNzg1M0YrMVFPOGVYRGdha0VLSnlYUmwK";
    const std::string endpoint = "https://content.example/desktop/latest.json";
    EXPECT_TRUE(read_updater_settings(Json{{"endpoints", {endpoint}}, {"pubkey", key}}));
    struct Case {
        const char* why;
        Json settings;
    };
    const Case refused[] = {
        {"no endpoint", Json{{"endpoints", Json::array()}, {"pubkey", key}}},
        {"plain http", Json{{"endpoints", {"http://content.example/latest.json"}}, {"pubkey", key}}},
        {"no key", Json{{"endpoints", {endpoint}}}},
        {"not base64", Json{{"endpoints", {endpoint}}, {"pubkey", "not a key!"}}},
        // base64 of "one line only"
        {"one line", Json{{"endpoints", {endpoint}}, {"pubkey", "b25lIGxpbmUgb25seQ=="}}},
    };
    for (const auto& c : refused) EXPECT_FALSE(read_updater_settings(c.settings)) << c.why;

    // Plain HTTP only on a loopback address, and only when the build allows it.
    struct Plain {
        const char* endpoint;
        bool with_loopback_http;
    };
    const Plain plain[] = {
        {"http://127.0.0.1:8791/desktop/latest.json", true},
        {"http://[::1]:8791/desktop/latest.json", true},
        {"http://content.example/desktop/latest.json", false},
        {"http://localhost:8791/desktop/latest.json", false},
        {"http://127.0.0.1.example/desktop/latest.json", false},
        {"http://user@127.0.0.1/desktop/latest.json", false},
    };
    for (const auto& c : plain) {
        const Json settings{{"endpoints", {c.endpoint}}, {"pubkey", key}};
        EXPECT_FALSE(read_updater_settings(settings)) << c.endpoint;
        EXPECT_EQ(read_updater_settings(settings, true).has_value(), c.with_loopback_http) << c.endpoint;
    }
}

TEST(WindowStateFile, WhatThisProgramDidNotWriteReadsAsNothingRemembered) {
    const WindowStates one{{"main", WindowGeometry{{10, 20, 1024, 720}, true, false, true}}};
    EXPECT_EQ(read_window_states(write_window_states(one)), one);
    for (const char* corrupt : {"", "{", "[]", "null", R"({"main": 5})", R"({"main": {"x": 1}})",
                                R"({"main": {"x": 1, "y": 2, "width": -4, "height": 3}})",
                                R"({"main": {"x": 1.5, "y": 2, "width": 4, "height": 3}})"}) {
        EXPECT_TRUE(read_window_states(corrupt).empty()) << corrupt;
    }
}

TEST(WindowStateFile, APositionOnNoMonitorIsBroughtBackOntoTheFirst) {
    const std::vector<Rect> monitors{{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
    struct Case {
        Rect saved;
        Rect restored;
    };
    const Case cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},        // on the first
        {{1500, 200, 800, 600}, {1500, 200, 800, 600}},      // on the second
        {{1200, 700, 800, 600}, {1200, 700, 800, 600}},      // partly on: left alone
        {{4000, 100, 800, 600}, {480, 100, 800, 600}},       // right of everything
        {{-900, -700, 800, 600}, {0, 0, 800, 600}},          // above and left
        {{5000, 5000, 3000, 2000}, {0, 0, 1280, 800}},       // bigger than the monitor, too
    };
    for (const auto& c : cases) {
        WindowGeometry g;
        g.frame = c.saved;
        EXPECT_EQ(clamp_onto_monitors(g, monitors).frame, c.restored) << c.saved.x << "," << c.saved.y;
    }
    WindowGeometry g;
    g.frame = {4000, 4000, 10, 10};
    EXPECT_EQ(clamp_onto_monitors(g, {}).frame, g.frame);  // no monitors known: nothing to clamp to
}

TEST(AutostartEntry, TheUserSwitchingItOffIsHonoured) {
    EXPECT_TRUE(autostart_entry_enabled(autostart_entry_text("/opt/corvane/corvane-hud")));
    EXPECT_FALSE(autostart_entry_enabled(autostart_entry_text("/opt/x") + "Hidden=true\n"));
    EXPECT_FALSE(autostart_entry_enabled("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n"));
}

}  // namespace
}  // namespace corvane::shell::facilities
