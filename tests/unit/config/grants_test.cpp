#include <gtest/gtest.h>

#include "config/build_settings.hpp"
#include "config/grants.hpp"

namespace corvane::config {
namespace {

TEST(Grants, WindowGroupsAndOperations) {
    struct Case {
        const char* window;
        const char* facility;
        const char* op;
        bool allowed;
    };
    const Case cases[] = {
        {"main", "fs", "read_text_file", true},     {"hud", "fs", "read_text_file", false},
        {"main", "fs", "read_file_range", true},    {"notification", "fs", "read_file_range", false},
        {"main", "updater", "check", true},         {"pill", "updater", "check", false},
        {"main", "dialog", "open", true},           {"notification", "dialog", "open", false},
        {"main", "window", "minimize", true},       {"hud", "window", "minimize", false},
        {"main", "window", "set_title", true},      {"hud", "window", "set_title", false},
        {"hud", "window", "set_position", true},    {"main", "window", "set_position", false},
        {"pill", "window", "start_dragging", true}, {"hud", "window", "show", true},
        {"main", "os", "platform", true},           {"hud", "os", "platform", false},
        {"hud", "os", "locale", true},              {"main", "app", "default_window_icon", true},
        {"hud", "app", "default_window_icon", false}, {"hud", "app", "version", true},
        {"hud", "store", "save", true},             {"main", "process", "exit", true},
        {"hud", "process", "exit", false},          {"main", "deep-link", "get_current", true},
        {"hud", "event", "emit_to", true},          {"main", "fs", "write_file", false},
        {"settings", "event", "emit", false},       {"", "event", "emit", false},
        {"main", "no-such-facility", "x", false},
        {"main", "menu", "close_by_id", true},     {"hud", "menu", "close_by_id", true},
        {"main", "tray", "host_available", true},   {"hud", "tray", "host_available", true},
        {"main", "window", "take_close_requests", true}, {"hud", "window", "take_close_requests", false},
        {"main", "window", "destroy", true},        {"pill", "window", "destroy", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_allowed(c.window, c.facility, c.op), c.allowed) << c.window << " " << c.facility << "|" << c.op;
    }
    EXPECT_EQ(grant_set_name(*grant_set_for("main")), "main-window");
    EXPECT_EQ(grant_set_name(*grant_set_for("pill")), "overlay-windows");
}

TEST(Grants, CountedOperationGroups) {
    auto count = [](std::string_view facility) {
        for (const auto& row : grant_table()) {
            if (row.facility == facility) return row.main.size();
        }
        return std::size_t{0};
    };
    EXPECT_EQ(count("menu"), 23U);  // the 22 menu operations and freeing an item by its id
    EXPECT_EQ(count("notification"), 16U);
    EXPECT_EQ(count("store"), 14U);
    EXPECT_EQ(count("tray"), 12U);  // the eleven icon operations and the host query
}

TEST(Grants, OpenerScopes) {
    const std::string api = build::api_origin;
    struct Case {
        std::string url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.com/path?q=1", true},
        {"http://example.com", true},
        {"mailto:someone@example.com", true},
        {"tel:+15551234", true},
        {api + "/oauth/authorize?client_id=x", true},
        {"ms-settings:privacy-notifications", true},
        {"x-apple.systempreferences:com.apple.preference.notifications", true},
        {"x-apple.systempreferences:com.apple.preference.security", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"corvane://auth/callback", false},
        {"ms-settings:privacy-microphone", false},
    };
    for (const auto& c : cases) EXPECT_EQ(url_open_allowed(c.url), c.allowed) << c.url;
}

TEST(Grants, PathGlobs) {
    EXPECT_TRUE(path_pattern_matches("$DOWNLOAD/**/*", "$DOWNLOAD/a.txt"));
    EXPECT_TRUE(path_pattern_matches("$DOWNLOAD/**/*", "$DOWNLOAD/deep/er/a.txt"));
    EXPECT_FALSE(path_pattern_matches("$DOWNLOAD/**/*", "$DOWNLOADS/a.txt"));
    EXPECT_FALSE(path_pattern_matches("$DOWNLOAD/*", "$DOWNLOAD/sub/a.txt"));
    EXPECT_TRUE(path_pattern_matches("$DOWNLOAD/*", "$DOWNLOAD/a.txt"));
    EXPECT_TRUE(path_pattern_matches("$DOWNLOAD/**", "$DOWNLOAD/sub/a.txt"));
}

TEST(Grants, DoubleStarsMatchWholeSegmentsAndTheFolderItself) {
    EXPECT_TRUE(path_pattern_matches("/home/u/Downloads/**", "/home/u/Downloads"));
    EXPECT_TRUE(path_pattern_matches("/home/u/Downloads/**", "/home/u/Downloads/x/y"));
    EXPECT_FALSE(path_pattern_matches("/home/u/Downloads/**", "/home/u/Downloadsx"));
    EXPECT_FALSE(path_pattern_matches("/home/u/Downloads/**/*", "/home/u/Downloads"));
    EXPECT_TRUE(path_pattern_matches("/d/**/x/*.txt", "/d/x/a.txt"));
    EXPECT_TRUE(path_pattern_matches("/d/**/x/*.txt", "/d/1/2/x/a.txt"));
    EXPECT_FALSE(path_pattern_matches("/d/**/x/*.txt", "/d/1/2/x/y/a.txt"));
}

}  // namespace
}  // namespace corvane::config
