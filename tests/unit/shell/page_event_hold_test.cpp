#include "shell/page_event_hold.hpp"

#include <gtest/gtest.h>

namespace corvane::shell {
namespace {

using namespace std::chrono_literals;
using Clock = PageEventHold::Clock;
const Clock::time_point t0{};

std::vector<std::string> payloads(const std::vector<PageEventHold::Event>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.payload_json);
    return out;
}

TEST(PageEventHold, EventsBeforeThePageListensWaitAndArriveInOrderWhenItDoes) {
    PageEventHold hold;
    EXPECT_FALSE(hold.offer("pill:recording-state", R"({"recording":true})", t0));
    EXPECT_FALSE(hold.offer("hud:visibility-changed", R"({"visible":true})", t0 + 1ms));
    EXPECT_FALSE(hold.offer("pill:recording-state", R"({"recording":false})", t0 + 2ms));

    EXPECT_EQ(payloads(hold.page_listens("pill:recording-state", t0 + 3ms)),
              (std::vector<std::string>{R"({"recording":true})", R"({"recording":false})"}));
    EXPECT_EQ(hold.held(), 1u) << "an event of a name not listened for stays";
    EXPECT_EQ(payloads(hold.page_listens("hud:visibility-changed", t0 + 4ms)),
              (std::vector<std::string>{R"({"visible":true})"}));
    EXPECT_EQ(hold.held(), 0u);
    EXPECT_EQ(hold.held_bytes(), 0u);
}

TEST(PageEventHold, OnceThePageHasListenedEventsOfThatNameGoStraightToItEvenWithoutAListenerNow) {
    PageEventHold hold;
    EXPECT_TRUE(hold.page_listens("hud:transcript-sync", t0).empty());
    EXPECT_TRUE(hold.offer("hud:transcript-sync", "1", t0));
    // A second listen of the same name (another component, or the same one mounted again) gets
    // nothing replayed: what came in between went to the page.
    EXPECT_TRUE(hold.offer("hud:transcript-sync", "2", t0));
    EXPECT_TRUE(hold.page_listens("hud:transcript-sync", t0).empty());
    EXPECT_EQ(hold.held(), 0u);
}

TEST(PageEventHold, ANewDocumentListensForNothingAndGetsWhatWasHeldAcrossIt) {
    PageEventHold hold;
    (void)hold.page_listens("pill:recording-state", t0);
    EXPECT_TRUE(hold.offer("pill:recording-state", "delivered", t0));
    hold.page_replaced();
    EXPECT_FALSE(hold.offer("pill:recording-state", "while loading", t0 + 1ms));
    hold.page_replaced();  // the load started and then committed
    EXPECT_FALSE(hold.offer("pill:recording-state", "after commit", t0 + 2ms));
    EXPECT_EQ(payloads(hold.page_listens("pill:recording-state", t0 + 3ms)),
              (std::vector<std::string>{"while loading", "after commit"}));
}

TEST(PageEventHold, KeepsTheNewestWithinItsCountAndByteLimits) {
    struct Case {
        const char* what;
        PageEventHold::Limits limits;
        std::vector<std::string> offered;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"count", {.events = 2, .bytes = 1000}, {"a", "b", "c", "d"}, {"c", "d"}},
        {"bytes", {.events = 10, .bytes = 5}, {"aa", "bb", "cc", "dd"}, {"cc", "dd"}},
        {"a single event over the byte limit stays: it is the newest state",
         {.events = 10, .bytes = 3},
         {"aa", "bbbbbb"},
         {"bbbbbb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PageEventHold hold(c.limits);
        for (const auto& p : c.offered) EXPECT_FALSE(hold.offer("e", p, t0));
        EXPECT_EQ(hold.dropped(), c.offered.size() - c.kept.size());
        EXPECT_EQ(payloads(hold.page_listens("e", t0)), c.kept);
    }
}

TEST(PageEventHold, LimitsCountEveryNameTogether) {
    PageEventHold hold({.events = 2, .bytes = 1000});
    EXPECT_FALSE(hold.offer("a", "1", t0));
    EXPECT_FALSE(hold.offer("b", "2", t0));
    EXPECT_FALSE(hold.offer("b", "3", t0));
    EXPECT_TRUE(hold.page_listens("a", t0).empty()) << "the oldest went, whatever its name";
    EXPECT_EQ(payloads(hold.page_listens("b", t0)), (std::vector<std::string>{"2", "3"}));
}

TEST(PageEventHold, AnEventOlderThanTheAgeLimitIsNotDelivered) {
    PageEventHold hold({.events = 64, .bytes = 1000, .age = 60s});
    EXPECT_FALSE(hold.offer("instant-meeting:request-stop", "old", t0));
    EXPECT_FALSE(hold.offer("instant-meeting:request-stop", "recent", t0 + 30s));
    EXPECT_EQ(payloads(hold.page_listens("instant-meeting:request-stop", t0 + 60s + 1ms)),
              (std::vector<std::string>{"recent"}));
    EXPECT_EQ(hold.dropped(), 1u);

    // Old events also go when new ones are held, so a page that never listens holds nothing stale.
    PageEventHold quiet({.events = 64, .bytes = 1000, .age = 60s});
    EXPECT_FALSE(quiet.offer("x", "old", t0));
    EXPECT_FALSE(quiet.offer("y", "new", t0 + 61s));
    EXPECT_EQ(quiet.held(), 1u);
    EXPECT_EQ(quiet.held_bytes(), 3u);
}

}  // namespace
}  // namespace corvane::shell
