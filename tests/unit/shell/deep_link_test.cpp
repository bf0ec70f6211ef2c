#include <gio/gio.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "common/files.hpp"
#include "facility_harness.hpp"
#include "shell/facilities/deep_link_facility.hpp"
#include "env_scope.hpp"

namespace corvane::shell::testing {
namespace {

// Each test runs in a process of its own, so the desktop folders can point into a temporary one
// before GIO first looks at them.
TEST(DeepLinkDesktop, TheSchemeIsRegisteredAsTheDefaultHandler) {
    TempDir dir;
    corvane::testing::EnvScope env{{"XDG_DATA_HOME", (dir.path() / "data").string()},
                                   {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
                                   {"XDG_DATA_DIRS", (dir.path() / "none").string()},
                                   {"XDG_CONFIG_DIRS", (dir.path() / "none").string()}};
    write_file(dir.path() / "bin" / "corvane-hud", "#!/bin/sh\n");
    std::filesystem::permissions(dir.path() / "bin" / "corvane-hud", std::filesystem::perms::owner_all);

    auto path = facilities::register_desktop_entry(
        {"corvane-hud.desktop", "Corvane", dir.path() / "bin" / "corvane-hud", {"corvane"}});
    ASSERT_TRUE(path) << path.error().full();
    EXPECT_EQ(*path, dir.path() / "data" / "applications" / "corvane-hud.desktop");

    GAppInfo* handler = g_app_info_get_default_for_uri_scheme("corvane");
    ASSERT_NE(handler, nullptr);
    EXPECT_STREQ(g_app_info_get_id(handler), "corvane-hud.desktop");
    g_object_unref(handler);
    auto mimeapps = files::read_utf8(dir.path() / "config" / "mimeapps.list");
    ASSERT_TRUE(mimeapps);
    EXPECT_NE(mimeapps->find("x-scheme-handler/corvane=corvane-hud.desktop"), std::string::npos) << *mimeapps;
}

TEST(DeepLinkFacility, TheLaunchLinkIsTheCurrentLinkAndItsEvent) {
    std::vector<std::unique_ptr<Facility>> list;
    list.push_back(std::make_unique<facilities::DeepLinkFacility>(
        std::vector<std::string>{"corvane"}, std::vector<std::string>{"prog", "corvane://meeting/7"}, false));
    Harness harness(std::move(list));
    std::vector<std::string> events;
    harness.app().listen(std::string(facilities::kDeepLinkEvent), [&](const std::string& p) { events.push_back(p); });
    harness.app().exit(0);
    (void)harness.app().run(nullptr);  // runs the queued delivery
    EXPECT_EQ(events, (std::vector<std::string>{R"(["corvane://meeting/7"])"}));
    EXPECT_EQ(harness.call("main", "plugin:deep-link|get_current"), Reply(Json::array({"corvane://meeting/7"})));
    EXPECT_FALSE(harness.call("hud", "plugin:deep-link|get_current")) << "granted to main only";

    std::vector<std::unique_ptr<Facility>> none;
    none.push_back(std::make_unique<facilities::DeepLinkFacility>(std::vector<std::string>{"corvane"},
                                                                  std::vector<std::string>{"prog"}, false));
    Harness plain(std::move(none));
    EXPECT_EQ(plain.call("main", "plugin:deep-link|get_current"), Reply(Json(nullptr)));
}

}  // namespace
}  // namespace corvane::shell::testing
