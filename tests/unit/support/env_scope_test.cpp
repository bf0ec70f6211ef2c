#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "env_scope.hpp"

namespace corvane::testing {
namespace {

std::optional<std::string> get(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::nullopt : std::optional<std::string>(v);
}

TEST(EnvScope, EveryVariableComesBackAsItWasBeforeTheScopeWhateverHappenedInside) {
    ::setenv("CORVANE_SCOPE_SET", "before", 1);
    ::setenv("CORVANE_SCOPE_REMOVED", "kept", 1);
    ::unsetenv("CORVANE_SCOPE_ABSENT");
    {
        EnvScope env{{"CORVANE_SCOPE_SET", "inside"}, {"CORVANE_SCOPE_REMOVED", std::nullopt}};
        env.set("CORVANE_SCOPE_ABSENT", "").set("CORVANE_SCOPE_SET", "again").unset("CORVANE_SCOPE_SET");
        env.set("CORVANE_SCOPE_REMOVED", "back");
        EXPECT_EQ(get("CORVANE_SCOPE_SET"), std::nullopt);
        EXPECT_EQ(get("CORVANE_SCOPE_REMOVED"), "back");
        EXPECT_EQ(get("CORVANE_SCOPE_ABSENT"), "");  // set to empty is not removed
    }
    EXPECT_EQ(get("CORVANE_SCOPE_SET"), "before");
    EXPECT_EQ(get("CORVANE_SCOPE_REMOVED"), "kept");
    EXPECT_EQ(get("CORVANE_SCOPE_ABSENT"), std::nullopt);
    ::unsetenv("CORVANE_SCOPE_SET");
    ::unsetenv("CORVANE_SCOPE_REMOVED");
}

}  // namespace
}  // namespace corvane::testing
