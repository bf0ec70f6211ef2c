#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/app_main.hpp"

namespace corvane::lib {
namespace {

using ::testing::ElementsAre;

TEST(ShellFacilities, RegisteredInTheirFixedOrder) {
    shell::Builder windowed;
    ShellLaunch launch;
    launch.args = {"corvane-hud"};
    launch.single_instance = true;
    register_shell_facilities(windowed, launch);
    EXPECT_THAT(windowed.facility_names(),
                ElementsAre("single-instance", "opener", "dialog", "fs", "deep-link", "process", "os", "store"));

    // The headless program may run beside the windowed one: it takes no instance lock.
    shell::Builder headless;
    register_shell_facilities(headless, ShellLaunch{});
    EXPECT_THAT(headless.facility_names(), ElementsAre("opener", "dialog", "fs", "deep-link", "process", "os", "store"));
}

}  // namespace
}  // namespace corvane::lib
