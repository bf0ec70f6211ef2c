#include <gtest/gtest.h>

#include "config/build_settings.hpp"
#include "config/grants.hpp"

namespace corvane::config {
namespace {

struct Case {
    const char* facility;
    const char* op;
    bool main;
    bool overlays;
};

TEST(Grants, EachWindowGroupGetsItsOperations) {
    const Case cases[] = {
        {"fs", "read_text_file", true, false},   {"fs", "exists", true, false},
        {"fs", "write_text_file", false, false}, {"dialog", "open", true, false},
        {"updater", "check", true, false},       {"window", "minimize", true, false},
        {"window", "set_title", true, false},    {"window", "set_position", false, true},
        {"window", "start_dragging", false, true}, {"window", "show", true, true},
        {"window", "is_visible", true, true},    {"event", "emit_to", true, true},
        {"store", "reload", true, true},         {"os", "locale", true, true},
        {"os", "platform", true, false},         {"opener", "open_url", true, false},
        {"process", "restart", true, false},     {"deep-link", "get_current", true, false},
        {"app", "default_window_icon", true, false}, {"app", "version", true, true},
        {"shell", "execute", false, false},      {"no-such-facility", "x", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_allowed("main", c.facility, c.op), c.main) << c.facility << "|" << c.op << " main";
        for (const char* overlay : {"hud", "pill", "notification"}) {
            EXPECT_EQ(is_allowed(overlay, c.facility, c.op), c.overlays) << c.facility << "|" << c.op << " " << overlay;
        }
        EXPECT_FALSE(is_allowed("settings", c.facility, c.op)) << "a window outside both groups gets nothing";
        EXPECT_FALSE(is_allowed("", c.facility, c.op));
    }
}

TEST(Grants, OpenerUrlScope) {
    const std::string api = build::api_host;
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com/any/path?q=1", true},
        {"http://example.com", true},
        {"mailto:someone@example.com", true},
        {"tel:+15551234", true},
        {"https://" + api + "/oauth/authorize?client=x", true},
        {"ms-settings:privacy-notifications", true},
        {"x-apple.systempreferences:com.apple.preference.notifications", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"corvane://meeting/1", false},
        {"ms-settings:display", false},
        {"HTTPS://example.com", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(url_open_allowed(url), allowed) << url;
}

TEST(Grants, PathPatternsStopSingleStarsAtSlashes) {
    EXPECT_TRUE(path_pattern_matches("/home/u/Downloads/**/*", "/home/u/Downloads/a.txt"));
    EXPECT_TRUE(path_pattern_matches("/home/u/Downloads/**/*", "/home/u/Downloads/x/y/a.txt"));
    EXPECT_FALSE(path_pattern_matches("/home/u/Downloads/**/*", "/home/u/Downloads"));
    EXPECT_FALSE(path_pattern_matches("/home/u/Downloads/**/*", "/home/u/Downloads-other/a"));
    EXPECT_TRUE(path_pattern_matches("/home/u/Downloads/**", "/home/u/Downloads"));
    EXPECT_TRUE(path_pattern_matches("/home/u/Downloads/**", "/home/u/Downloads/x/y"));
    EXPECT_FALSE(path_pattern_matches("/home/u/Downloads/**", "/home/u/Downloadsx"));
    EXPECT_TRUE(path_pattern_matches("/d/**/x/*.txt", "/d/x/a.txt"));
    EXPECT_TRUE(path_pattern_matches("/d/**/x/*.txt", "/d/1/2/x/a.txt"));
    EXPECT_FALSE(path_pattern_matches("/d/**/x/*.txt", "/d/1/2/x/y/a.txt"));
    EXPECT_TRUE(path_pattern_matches("/d/*.txt", "/d/a.txt"));
    EXPECT_FALSE(path_pattern_matches("/d/*.txt", "/d/sub/a.txt"));
}

}  // namespace
}  // namespace corvane::config
