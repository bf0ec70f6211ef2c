#include <gtest/gtest.h>

#include "common/error.hpp"

namespace corvane {
namespace {

TEST(Error, FormatsOutermostMessageOrWholeChain) {
    const Error e = Error("connection refused").context("connect to audio service").context("start capture");
    EXPECT_EQ(fmt::format("{}", e), "start capture");
    EXPECT_EQ(fmt::format("{:#}", e), "start capture: connect to audio service: connection refused");
    EXPECT_EQ(e.chain().size(), 3U);
}

TEST(Error, WithContextLeavesSuccessAlone) {
    Result<int> ok = 5;
    EXPECT_EQ(with_context(ok, "outer").value(), 5);
    Result<int> bad = fail("inner {}", 1);
    auto wrapped = with_context(bad, "outer");
    ASSERT_FALSE(wrapped);
    EXPECT_EQ(wrapped.error().full(), "outer: inner 1");
}

}  // namespace
}  // namespace corvane
