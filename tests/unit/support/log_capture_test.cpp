#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log.hpp"
#include "log_capture.hpp"

namespace corvane::testing {
namespace {

TEST(LogCapture, KeepsWhatPassesItsFilterAndPutsTheOuterSinkAndFilterBack) {
    LogCapture outer{log::LevelFilter(log::Level::Warn).set("m::loud", log::Level::Debug)};
    {
        LogCapture inner{log::Level::Info};
        log::info("m", "seen inside");
        log::debug("m", "below the filter");
        EXPECT_EQ(inner.messages(log::Level::Info, "m"), std::vector<std::string>{"seen inside"});
        EXPECT_EQ(inner.records().size(), 1U);
    }
    log::info("m", "below the outer filter");
    log::debug("m::loud", "loud");
    log::warn("m", "warned");
    EXPECT_EQ(outer.messages(log::Level::Debug, "m::loud"), std::vector<std::string>{"loud"});
    EXPECT_EQ(outer.messages(log::Level::Warn), std::vector<std::string>{"warned"});
    EXPECT_EQ(outer.records().size(), 2U) << "nothing logged inside the inner scope reaches the outer one";
}

}  // namespace
}  // namespace corvane::testing
