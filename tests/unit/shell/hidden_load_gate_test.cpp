#include "shell/hidden_load_gate.hpp"

#include <gtest/gtest.h>

namespace corvane::shell {
namespace {

using namespace std::chrono_literals;
using Clock = HiddenLoadGate::Clock;

const HiddenLoadGate::Timing kTiming{3000ms, 30000ms};
const Clock::time_point t0{};

TEST(HiddenLoadGate, StaysClosedWhileTheShownPageHasNeitherLoadedNorPainted) {
    HiddenLoadGate gate(kTiming, t0);
    EXPECT_FALSE(gate.is_open(t0));
    EXPECT_FALSE(gate.is_open(t0 + 29999ms));
    EXPECT_EQ(gate.remaining(t0 + 10000ms), 20000ms);
}

TEST(HiddenLoadGate, OpensOnTheShownPagesFirstPaint) {
    HiddenLoadGate gate(kTiming, t0);
    gate.shown_loaded(t0 + 800ms);
    EXPECT_FALSE(gate.is_open(t0 + 900ms));
    gate.shown_painted();
    EXPECT_TRUE(gate.is_open(t0 + 900ms));
    EXPECT_EQ(gate.remaining(t0 + 900ms), 0ms);
}

TEST(HiddenLoadGate, OpensAGracePeriodAfterALoadedPageThatNeverPaints) {
    HiddenLoadGate gate(kTiming, t0);
    gate.shown_loaded(t0 + 1000ms);
    EXPECT_EQ(gate.remaining(t0 + 1000ms), 3000ms);
    EXPECT_FALSE(gate.is_open(t0 + 3999ms));
    EXPECT_TRUE(gate.is_open(t0 + 4000ms));
}

TEST(HiddenLoadGate, OpensAtTheLatestTheFixedTimeAfterStartWhenTheShownPageNeverLoads) {
    HiddenLoadGate gate(kTiming, t0);
    EXPECT_FALSE(gate.is_open(t0 + 29999ms));
    EXPECT_TRUE(gate.is_open(t0 + 30000ms));
}

TEST(HiddenLoadGate, ALateLoadDoesNotPushTheFixedDeadlineBack) {
    HiddenLoadGate gate(kTiming, t0);
    gate.shown_loaded(t0 + 28000ms);
    EXPECT_EQ(gate.remaining(t0 + 28000ms), 2000ms);
    EXPECT_TRUE(gate.is_open(t0 + 30000ms));
}

TEST(HiddenLoadGate, OpensAtOnceWhenTheShownWindowGoesAway) {
    HiddenLoadGate gate(kTiming, t0);
    gate.shown_closed();
    EXPECT_TRUE(gate.is_open(t0));
}

}  // namespace
}  // namespace corvane::shell
