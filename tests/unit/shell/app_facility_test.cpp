// The page's questions about the application itself, routed as a page's call is (grants first).
#include <gtest/gtest.h>

#include "test_host.hpp"

namespace corvane::shell {
namespace {

using corvane::testing::TestApp;

TEST(AppFacility, AnswersTheBuildsVersionNameAndIdentifierToEveryWindow) {
    TestApp t;
    struct Row {
        const char* op;
        Json want;
    };
    const Row rows[] = {{"version", "0.2.0-64"}, {"name", "Corvane"}, {"identifier", "com.corvane.desktop"}};
    for (const auto* window : {"main", "hud", "pill", "notification"}) {
        for (const auto& row : rows) {
            EXPECT_EQ(t.call(std::string("plugin:app|") + row.op, Json::object(), window), Reply(row.want))
                << window << " " << row.op;
        }
    }
}

TEST(AppFacility, RefusesWhatIsNotGrantedOrNotAnsweredHere) {
    TestApp t;
    // Granted to "main" only.
    EXPECT_EQ(t.call("plugin:app|default_window_icon", Json::object(), "hud"),
              Reply(std::unexpected(Json("app.default_window_icon not allowed on window `hud`"))));
    // Granted, but nothing here answers it: a clear refusal, not a made-up value.
    EXPECT_EQ(t.call("plugin:app|bundle_type"), Reply(std::unexpected(Json("facility app has no operation bundle_type"))));
    // A page outside the application's windows is asked nothing.
    EXPECT_EQ(t.call("plugin:app|version", Json::object(), "elsewhere"),
              Reply(std::unexpected(Json("app.version not allowed on window `elsewhere`"))));
}

}  // namespace
}  // namespace corvane::shell
